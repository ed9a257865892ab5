/*
 * Queues scripted input frames, folds one frame at a time into button state, and converts between
 * window pixels and world units. A source fills an InputFrame in poll, and apply turns it into
 * what the game reads. The camera conversions share one centred viewport.
 */
#include "platform/Input.h"

#include <algorithm>

namespace platform {

ScriptedInput& ScriptedInput::press(Vec2 s) {
    frames_.emplace_back().pointer.push_back({InputFrame::Pointer::Kind::Down, s});
    return *this;
}
ScriptedInput& ScriptedInput::move(Vec2 s) {
    frames_.emplace_back().pointer.push_back({InputFrame::Pointer::Kind::Move, s});
    return *this;
}
ScriptedInput& ScriptedInput::release(Vec2 s) {
    frames_.emplace_back().pointer.push_back({InputFrame::Pointer::Kind::Up, s});
    return *this;
}
ScriptedInput& ScriptedInput::back() {
    frames_.emplace_back().backKey = true;
    return *this;
}
ScriptedInput& ScriptedInput::idle(int frames) {
    for (int i = 0; i < frames; ++i) frames_.emplace_back();
    return *this;
}
// The reference holds until that frame is polled.
InputFrame& ScriptedInput::current() {
    if (frames_.empty()) frames_.emplace_back();
    return frames_.back();
}
// With nothing queued, out stays as the caller passed it.
void ScriptedInput::poll(InputFrame& out) {
    if (frames_.empty()) return;
    out = std::move(frames_.front());
    frames_.pop_front();
}

void Input::apply(const InputFrame& f) {
    // These two last a single frame, while down_ carries over to the next. A repeated Down or a
    // stray Up only moves the position.
    pressed_ = released_ = false;
    for (const auto& p : f.pointer) {
        position_ = p.screen;
        if (p.kind == InputFrame::Pointer::Kind::Down && !down_) {
            pressed_ = true;
            down_ = true;
        } else if (p.kind == InputFrame::Pointer::Kind::Up && down_) {
            released_ = true;
            down_ = false;
        }
    }
    // A press and release within one frame still reads as held in that frame.
    held_ = down_ || pressed_;
    back_ = f.backKey;
    debug_ = f.debugKey;
}

void Camera::viewport(float& x, float& y, float& w, float& h) const {
    // A zero height falls back to the design shape instead of dividing by it. A 1080 by 960 window
    // has aspect 1.125, so w is 540 and x is 270.
    float aspect = screenH_ > 0 ? screenW_ / screenH_ : kDesignAspect;
    if (aspect > kDesignAspect) {  // wider than the design: bars left and right
        h = screenH_;
        w = screenH_ * kDesignAspect;
        x = (screenW_ - w) / 2;
        y = 0;
    } else {
        w = screenW_;
        h = screenW_ / kDesignAspect;
        x = 0;
        y = (screenH_ - h) / 2;
    }
}

float Camera::pixelsPerUnit() const {
    float x, y, w, h;
    viewport(x, y, w, h);
    return h / (2 * orthographicSize);
}

Vec3 Camera::ScreenToWorldPoint(Vec2 s) const {
    float x, y, w, h;
    viewport(x, y, w, h);
    float ppu = h / (2 * orthographicSize);
    // Screen y grows downwards and world y upwards, hence the minus. With the default window and
    // camera there are 96 pixels per unit, so pixel (366, 384) becomes (1, 1).
    return {position.x + (s.x - (x + w / 2)) / ppu, position.y - (s.y - (y + h / 2)) / ppu, 0};
}

Vec2 Camera::WorldToScreenPoint(Vec3 p) const {
    float x, y, w, h;
    viewport(x, y, w, h);
    float ppu = h / (2 * orthographicSize);
    return {x + w / 2 + (p.x - position.x) * ppu, y + h / 2 - (p.y - position.y) * ppu};
}

}  // namespace platform
