/*
 * Creates tweens, advances them once per update and writes their eased values to game objects or
 * to an integer callback. Each DO call records its end values in a new tween that the list owns,
 * and returns it for further settings. An update turns elapsed time into progress, eases it,
 * applies the value and runs the completion action at the end. Killing or completing only sets a
 * flag; the entry leaves the list at the end of an update.
 */
#include "platform/Tween.h"

#include <algorithm>
#include <cmath>

#include <tweeny/easing.h>

#include "platform/Guard.h"

namespace platform {

// Only the input is clamped. The result can leave 0 to 1 for the Back and Elastic curves, so
// callers must accept values outside that range.
float evaluateEase(Ease ease, float t) {
    using namespace tweeny;
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return easing::quadraticIn.run(t, 0.0f, 1.0f);
        case Ease::OutQuad:
            return easing::quadraticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutQuad:
            return easing::quadraticInOut.run(t, 0.0f, 1.0f);
        case Ease::InCubic:
            return easing::cubicIn.run(t, 0.0f, 1.0f);
        case Ease::OutCubic:
            return easing::cubicOut.run(t, 0.0f, 1.0f);
        case Ease::InOutCubic:
            return easing::cubicInOut.run(t, 0.0f, 1.0f);
        case Ease::InSine:
            return easing::sinusoidalIn.run(t, 0.0f, 1.0f);
        case Ease::OutSine:
            return easing::sinusoidalOut.run(t, 0.0f, 1.0f);
        case Ease::InOutSine:
            return easing::sinusoidalInOut.run(t, 0.0f, 1.0f);
        case Ease::InBack:
            return easing::backIn.run(t, 0.0f, 1.0f);
        case Ease::OutBack:
            return easing::backOut.run(t, 0.0f, 1.0f);
        case Ease::InOutBack:
            return easing::backInOut.run(t, 0.0f, 1.0f);
        case Ease::OutElastic:
            return easing::elasticOut.run(t, 0.0f, 1.0f);
        case Ease::OutBounce:
            return easing::bounceOut.run(t, 0.0f, 1.0f);
    }
    // Reached only by a value outside the enum, which then behaves as Linear.
    return t;
}

Tween& Tweens::add(Tween::Kind kind, GameObject* target, float duration) {
    auto t = std::make_unique<Tween>();
    t->kind_ = kind;
    t->target_ = target;
    // Remembered apart from the reference, so that update can tell a tween that never had an
    // object from one whose object is gone.
    t->hasTarget_ = target != nullptr;
    // A negative duration becomes 0, which finishes on the first update after any delay.
    t->duration_ = std::max(0.0f, duration);
    tweens_.push_back(std::move(t));
    return *tweens_.back();
}

Tween& Tweens::DOMove(GameObject* target, Vec3 to, float duration) {
    Tween& t = add(Tween::Kind::Move, target, duration);
    // The start is read here, not when a delay runs out, so the target must not be null. An object
    // moved during the delay jumps back to this position when the tween begins.
    t.from_ = target->position();
    t.to_ = to;
    return t;
}

Tween& Tweens::DOLocalMove(GameObject* target, Vec3 to, float duration) {
    Tween& t = add(Tween::Kind::LocalMove, target, duration);
    t.from_ = target->localPosition();
    t.to_ = to;
    return t;
}

Tween& Tweens::DOScale(GameObject* target, Vec3 to, float duration) {
    Tween& t = add(Tween::Kind::Scale, target, duration);
    t.from_ = target->localScale();
    t.to_ = to;
    return t;
}

// The object's own position is not part of the path: the first update places it on the segments
// between the given points.
Tween& Tweens::DOPath(GameObject* target, std::vector<Vec3> points, float duration) {
    Tween& t = add(Tween::Kind::Path, target, duration);
    t.path_ = std::move(points);
    return t;
}

Tween& Tweens::DOValue(int from, int to, float duration, std::function<void(int)> onUpdate) {
    Tween& t = add(Tween::Kind::IntValue, nullptr, duration);
    t.fromInt_ = from;
    t.toInt_ = to;
    t.onInt_ = std::move(onUpdate);
    return t;
}

void Tweens::Kill(GameObject* target) {
    // Only marks the tweens, so a callback may call this while update walks the list. Tweens made
    // by DOValue have no object and are left alone.
    for (auto& t : tweens_)
        if (t->hasTarget_ && t->target_.get() == target) t->killed_ = true;
}

// Walks the segments by length, so speed does not depend on how the points are spaced. With x
// positions 0, 3 and 4 and f = 0.875, want is 3.5 of 4; the first segment takes 3, and half of the
// second gives x = 3.5.
static Vec3 pointAlongPath(const std::vector<Vec3>& pts, float f) {
    if (pts.empty()) return {};
    float total = 0;
    for (size_t i = 1; i < pts.size(); ++i) total += (pts[i] - pts[i - 1]).length();
    // One point, or points that all coincide, leave no length to divide.
    if (total <= 0) return pts.back();
    float want = f * total;
    for (size_t i = 1; i < pts.size(); ++i) {
        float seg = (pts[i] - pts[i - 1]).length();
        // The last segment takes whatever rounding leaves over, and u is capped at 1 there.
        if (want <= seg || i + 1 == pts.size()) {
            float u = seg > 0 ? std::min(want / seg, 1.0f) : 1.0f;
            return Vec3::lerp(pts[i - 1], pts[i], u);
        }
        want -= seg;
    }
    return pts.back();
}

void Tweens::apply(Tween& t, float e) {
    // Null for IntValue, the one kind that does not touch it.
    GameObject* go = t.target_.get();
    switch (t.kind_) {
        case Tween::Kind::Move:
            go->setPosition(Vec3::lerp(t.from_, t.to_, e));
            break;
        case Tween::Kind::LocalMove:
            go->setLocalPosition(Vec3::lerp(t.from_, t.to_, e));
            break;
        case Tween::Kind::Scale:
            go->setLocalScale(Vec3::lerp(t.from_, t.to_, e));
            break;
        case Tween::Kind::Path:
            go->setPosition(pointAlongPath(t.path_, e));
            break;
        case Tween::Kind::IntValue:
            if (t.onInt_) {
                // Rounds to nearest, halves away from zero: 10 to 20 at e = 0.25 is 12.5 and
                // reports 13.
                int v = static_cast<int>(std::lround(t.fromInt_ + (t.toInt_ - t.fromInt_) * e));
                guarded("OnUpdate", "Tween", "(no object)", [&t, v] { t.onInt_(v); });
            }
            break;
    }
}

void Tweens::update(const Time& now) {
    // Tweens added by a callback lie past n and wait for the next update. Indexing keeps working
    // when such an addition reallocates the vector.
    size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        Tween& t = *tweens_[i];
        if (!t.isActive()) continue;
        if (t.hasTarget_ && !t.target_) {
            t.killed_ = true;  // its object is gone
            continue;
        }
        float dt = t.realtime_ ? now.unscaledDeltaTime : now.deltaTime;
        if (t.delay_ > 0) {
            t.delay_ -= dt;
            if (t.delay_ > 0) continue;
            // The part of the frame beyond the delay counts as progress: with 0.01 s of delay left
            // and a frame of 0.03 s, the tween starts 0.02 s in.
            dt = -t.delay_;
            t.delay_ = 0;
        }
        t.elapsed_ += dt;
        float f = t.duration_ > 0 ? std::min(t.elapsed_ / t.duration_, 1.0f) : 1.0f;
        // The last update lands exactly on the target whatever the ease.
        apply(t, f >= 1.0f ? 1.0f : evaluateEase(t.ease_, f));
        if (f >= 1.0f) {
            // Set before the action runs, so the tween already counts as inactive inside it.
            t.completed_ = true;
            if (t.onComplete_) {
                auto fn = std::move(t.onComplete_);
                // fn may add tweens: `t` may dangle after it.
                GameObject* target = t.target_.get();
                try {
                    fn();
                } catch (...) {
                    reportFailure("OnComplete", "Tween", target ? target->name() : "(no object)",
                                  std::current_exception());
                }
            }
        }
    }
    // Erasing waits until the loop is over, since removing entries earlier would shift the
    // indexes.
    std::erase_if(tweens_, [](const std::unique_ptr<Tween>& t) { return !t->isActive(); });
}

size_t Tweens::activeCount() const {
    return static_cast<size_t>(
        std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return t->isActive(); }));
}

}  // namespace platform
