/*
 * Plays named keyframe states on a game object and the objects found below it, and reads those
 * states from JSON. Play picks a state and a start time, LateUpdate moves the time on and reports
 * events passed on the way, and both end in sample, which writes the pose for the current time.
 * They share the current state's name and its time in seconds, and the state is looked up by name
 * on each use, so an empty or unknown name simply does nothing. The parser checks types, ranges
 * and key order up front, and sample relies on that order.
 */
#include "platform/Animator.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/Animated.h"
#include "platform/Guard.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/World.h"

namespace platform {

// An unknown name leaves the current state and time as they were. Playing the state that is
// already current moves it to the requested time. The layer argument is ignored.
void Animator::Play(const std::string& state, int, float normalizedTime) {
    auto it = states.find(state);
    if (it == states.end()) {
        Log::write("Animator.Play: state '" + state + "' not found on " + gameObject()->name());
        return;
    }
    current_ = state;
    // The start is a fraction of the length: 0.5 of a 4 second state starts at 2 seconds. Events
    // before that point are not fired.
    time_ = std::clamp(normalizedTime, 0.0f, 1.0f) * it->second.length;
    // Applied at once, so the new pose does not wait for the next LateUpdate.
    sample();
}

void Animator::OnEnable() {
    // Nothing here clears the current state, so the default plays only while no state has been
    // played. Enabling the object again carries on from the stored state and time.
    if (!defaultState.empty() && current_.empty()) Play(defaultState);
}

// The result can be null when the path finds nothing; sample then skips that track and applies the
// others.
GameObject* Animator::resolve(const std::string& path) const {
    return path.empty() ? gameObject() : gameObject()->find(path);
}

static float lerpf(float a, float b, float u) {
    return a + (b - a) * u;
}

void Animator::sample() {
    auto it = states.find(current_);
    if (it == states.end()) return;
    const AnimationState& st = it->second;
    for (const auto& tr : st.tracks) {
        if (tr.keys.empty()) continue;
        GameObject* go = resolve(tr.target);
        if (!go) continue;
        // Find the keys around the current time.
        size_t i = 0;
        while (i + 1 < tr.keys.size() && tr.keys[i + 1].time <= time_) ++i;
        // The scan leaves i on the last key whose time has been reached, or on 0 before the first
        // key. Past the last key b is a itself, so the final value holds.
        const auto& a = tr.keys[i];
        const auto& b = i + 1 < tr.keys.size() ? tr.keys[i + 1] : a;
        // The share of the way from a to b. With keys 10 at 0 s and 20 at 2 s, time 0.5 gives u =
        // 0.25 and the value 12.5. Before the first key it stays 0, and the b.time > a.time test
        // avoids dividing by zero.
        float u = 0;
        if (time_ <= tr.keys.front().time)
            u = 0;
        else if (b.time > a.time)
            u = std::clamp((time_ - a.time) / (b.time - a.time), 0.0f, 1.0f);
        const auto& k0 = time_ < tr.keys.front().time ? tr.keys.front() : a;
        switch (tr.property) {
            case AnimationTrack::Property::Position:
                go->setLocalPosition(Vec3::lerp(k0.vec, b.vec, u));
                break;
            case AnimationTrack::Property::Scale:
                go->setLocalScale(Vec3::lerp(k0.vec, b.vec, u));
                break;
            case AnimationTrack::Property::Rotation:
                go->setLocalRotation(lerpf(k0.number, b.number, u));
                break;
            case AnimationTrack::Property::Alpha: {
                float alpha = lerpf(k0.number, b.number, u);
                for (auto& c : go->components())
                    if (auto* p = dynamic_cast<AnimatedProperties*>(c.get()))
                        p->setAnimatedAlpha(alpha);
                break;
            }
            case AnimationTrack::Property::Sprite:
                // Sprite and active keys are not blended: the value switches when its key is
                // reached. Before the first key the object is left as it is.
                if (time_ >= k0.time)
                    for (auto& c : go->components())
                        if (auto* p = dynamic_cast<AnimatedProperties*>(c.get()))
                            p->setAnimatedSprite(k0.text);
                break;
            case AnimationTrack::Property::Active:
                // A key aimed at the animator's own object is ignored.
                if (time_ >= k0.time && go != gameObject()) go->SetActive(k0.flag);
                break;
        }
    }
}

void Animator::LateUpdate() {
    auto it = states.find(current_);
    if (it == states.end() || speed == 0) return;
    const AnimationState& st = it->second;
    float before = time_;
    time_ += world().time().deltaTime * speed;
    bool wrapped = false;
    // Time past the end carries over: length 1, time 0.9 and a step of 0.2 give 0.1. A zero length
    // is kept out because fmod by zero yields NaN.
    if (st.loop && st.length > 0 && time_ >= st.length) {
        time_ = std::fmod(time_, st.length);
        wrapped = true;
    } else if (!st.loop) {
        // Time stops at the end, so later frames have before equal to time_ and the last events do
        // not fire again.
        time_ = std::min(time_, st.length);
    }
    for (const auto& [t, name] : st.events) {
        // The start of the step is excluded and its end included, so an event on a frame boundary
        // fires once. After the wrap from 0.9 to 0.1, events above 0.9 or up to 0.1 count as
        // passed.
        bool passed = wrapped ? (t > before || t <= time_) : (t > before && t <= time_);
        if (!passed || !onEvent) continue;
        const std::string& event = name;  // a structured binding cannot be captured (Clang 14)
        guarded(event, this, [this, &event] { onEvent(event); });
    }
    // Runs after the events, so handlers still see the previous pose. If a handler calls Play,
    // this applies the state it chose.
    sample();
}

namespace {

using AnimJson = nlohmann::json;

// Errors carry the field path below the Animator ("states.Win.tracks[0].keys[1]"); the
// template reader adds the file and the component's place.
[[noreturn]] void animBad(const std::string& field, const std::string& problem) {
    throw ContentError("", field, problem);
}

float animNumber(const AnimJson& j, const std::string& field, double lo, double hi) {
    double v = 0;
    if (!j.is_number()) animBad(field, "expected a number");
    if (!jsonNumberIn(j, lo, hi, v)) {
        std::ostringstream s;
        s << "the number " << j.dump() << " is outside " << lo << " to " << hi;
        animBad(field, s.str());
    }
    return static_cast<float>(v);
}

// A missing key reads as empty text, not an error: for a target that means the animator's own
// object, while a missing property is then refused by parseProperty.
std::string animText(const AnimJson& obj, const char* key, const std::string& where) {
    if (!obj.contains(key)) return {};
    if (!obj[key].is_string()) animBad(where + "." + key, "expected a text");
    return obj[key].get<std::string>();
}

AnimationTrack::Property parseProperty(const std::string& p, const std::string& field) {
    using P = AnimationTrack::Property;
    if (p == "position") return P::Position;
    if (p == "scale") return P::Scale;
    if (p == "rotation") return P::Rotation;
    if (p == "alpha") return P::Alpha;
    if (p == "sprite") return P::Sprite;
    if (p == "active") return P::Active;
    animBad(field, "unknown property '" + p.substr(0, 60) + "'");
}

// Fills only the member that sample reads for this property; the others keep their defaults.
AnimationTrack::Key parseKey(const AnimJson& kj, AnimationTrack::Property property,
                             const std::string& kw) {
    using P = AnimationTrack::Property;
    if (!kj.is_array() || kj.size() != 2) animBad(kw, "expected [time, value]");
    AnimationTrack::Key k{
        animNumber(kj[0], kw + "[0]", 0, limits::kMaxMagnitude), {}, 0, {}, false};
    const auto& v = kj[1];
    const std::string vw = kw + "[1]";
    switch (property) {
        case P::Position:
        case P::Scale: {
            if (!v.is_array() || v.size() < 2 || v.size() > 3) animBad(vw, "expected [x, y]");
            double limit = property == P::Scale ? limits::kMaxScale : limits::kMaxMagnitude;
            // The third number is optional: a scale of [2, 3] becomes (2, 3, 1), a position of [2,
            // 3] becomes (2, 3, 0).
            float xyz[3] = {0, 0, property == P::Scale ? 1.0f : 0.0f};
            for (std::size_t i = 0; i < v.size(); ++i)
                xyz[i] = animNumber(v[i], vw + "[" + std::to_string(i) + "]", -limit, limit);
            k.vec = {xyz[0], xyz[1], xyz[2]};
            break;
        }
        case P::Rotation:
            k.number = animNumber(v, vw, -limits::kMaxRotation, limits::kMaxRotation);
            break;
        case P::Alpha:
            k.number = animNumber(v, vw, 0, 1);
            break;
        case P::Sprite:
            if (!v.is_string()) animBad(vw, "expected a path");
            k.text = v.get<std::string>();
            break;
        case P::Active:
            if (!v.is_boolean()) animBad(vw, "expected true or false");
            k.flag = v.get<bool>();
            break;
    }
    return k;
}

}  // namespace

// Builds a separate map and throws at the first bad field, so a failed read returns no partial
// set.
std::map<std::string, AnimationState> Animator::parseStates(const nlohmann::json& j) {
    std::map<std::string, AnimationState> out;
    if (!j.is_object()) animBad("states", "expected an object of states");
    for (auto& [name, sj] : j.items()) {
        std::string where = "states." + name;
        if (!sj.is_object()) animBad(where, "expected an object");
        AnimationState st;
        if (!sj.contains("length")) animBad(where + ".length", "missing");
        st.length = animNumber(sj["length"], where + ".length", 0, limits::kMaxMagnitude);
        if (sj.contains("loop")) {
            if (!sj["loop"].is_boolean()) animBad(where + ".loop", "expected true or false");
            st.loop = sj["loop"].get<bool>();
        }
        if (sj.contains("tracks")) {
            const auto& tj = sj["tracks"];
            if (!tj.is_array()) animBad(where + ".tracks", "expected an array");
            for (std::size_t ti = 0; ti < tj.size(); ++ti) {
                std::string tw = where + ".tracks[" + std::to_string(ti) + "]";
                const auto& t = tj[ti];
                if (!t.is_object()) animBad(tw, "expected an object");
                AnimationTrack tr;
                tr.target = animText(t, "target", tw);
                tr.property = parseProperty(animText(t, "property", tw), tw + ".property");
                if (!t.contains("keys") || !t["keys"].is_array())
                    animBad(tw + ".keys", "expected an array of [time, value]");
                const auto& keys = t["keys"];
                tr.keys.reserve(keys.size());
                for (std::size_t ki = 0; ki < keys.size(); ++ki) {
                    std::string kw = tw + ".keys[" + std::to_string(ki) + "]";
                    AnimationTrack::Key k = parseKey(keys[ki], tr.property, kw);
                    // Equal times are allowed and make a jump: at that time, sample's scan settles
                    // on the later of the two keys.
                    if (!tr.keys.empty() && k.time < tr.keys.back().time)
                        animBad(kw, "keys must be in time order");
                    tr.keys.push_back(std::move(k));
                }
                st.tracks.push_back(std::move(tr));
            }
        }
        if (sj.contains("events")) {
            const auto& ej = sj["events"];
            if (!ej.is_array()) animBad(where + ".events", "expected an array");
            for (std::size_t ei = 0; ei < ej.size(); ++ei) {
                std::string ew = where + ".events[" + std::to_string(ei) + "]";
                const auto& e = ej[ei];
                if (!e.is_object()) animBad(ew, "expected {\"time\": ..., \"call\": ...}");
                float time = e.contains("time")
                                 ? animNumber(e["time"], ew + ".time", 0, limits::kMaxMagnitude)
                                 : 0.0f;
                // Events may come in any order, since LateUpdate tests each one; those passed in
                // the same frame fire in list order.
                st.events.emplace_back(time, animText(e, "call", ew));
            }
        }
        out[name] = std::move(st);
    }
    return out;
}

}  // namespace platform
