#include "platform/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/World.h"
#include "platform/render/Renderers.h"
#include "platform/ui/UI.h"

namespace platform {

void Animator::Play(const std::string& state, int, float normalizedTime) {
    auto it = states.find(state);
    if (it == states.end()) {
        Log::write("Animator.Play: state '" + state + "' not found on " + gameObject()->name());
        return;
    }
    current_ = state;
    time_ = std::clamp(normalizedTime, 0.0f, 1.0f) * it->second.length;
    sample();
}

void Animator::OnEnable() {
    if (!defaultState.empty() && current_.empty()) Play(defaultState);
}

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
        const auto& a = tr.keys[i];
        const auto& b = i + 1 < tr.keys.size() ? tr.keys[i + 1] : a;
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
                if (auto* sr = go->GetComponent<SpriteRenderer>()) sr->color.a = alpha;
                if (auto* g = go->GetComponent<Graphic>()) g->color.a = alpha;
                break;
            }
            case AnimationTrack::Property::Sprite:
                if (time_ >= k0.time) {
                    if (auto* sr = go->GetComponent<SpriteRenderer>()) sr->sprite = k0.text;
                    if (auto* im = go->GetComponent<Image>()) im->sprite = k0.text;
                }
                break;
            case AnimationTrack::Property::Active:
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
    if (st.loop && st.length > 0 && time_ >= st.length) {
        time_ = std::fmod(time_, st.length);
        wrapped = true;
    } else if (!st.loop) {
        time_ = std::min(time_, st.length);
    }
    for (const auto& [t, name] : st.events) {
        bool passed = wrapped ? (t > before || t <= time_) : (t > before && t <= time_);
        if (passed && onEvent) onEvent(name);
    }
    sample();
}

static AnimationTrack::Property parseProperty(const std::string& p) {
    using P = AnimationTrack::Property;
    if (p == "position") return P::Position;
    if (p == "scale") return P::Scale;
    if (p == "rotation") return P::Rotation;
    if (p == "alpha") return P::Alpha;
    if (p == "sprite") return P::Sprite;
    if (p == "active") return P::Active;
    throw std::runtime_error("unknown property '" + p + "'");
}

std::map<std::string, AnimationState> Animator::parseStates(const nlohmann::json& j) {
    std::map<std::string, AnimationState> out;
    if (!j.is_object()) throw std::runtime_error("states: expected an object of states");
    for (auto& [name, sj] : j.items()) {
        std::string where = "states." + name;
        if (!sj.is_object()) throw std::runtime_error(where + ": expected an object");
        AnimationState st;
        if (!sj.contains("length") || !sj["length"].is_number())
            throw std::runtime_error(where + ".length: expected a number");
        st.length = sj["length"].get<float>();
        st.loop = sj.value("loop", false);
        if (sj.contains("tracks")) {
            const auto& tj = sj["tracks"];
            if (!tj.is_array()) throw std::runtime_error(where + ".tracks: expected an array");
            for (size_t ti = 0; ti < tj.size(); ++ti) {
                std::string tw = where + ".tracks[" + std::to_string(ti) + "]";
                const auto& t = tj[ti];
                AnimationTrack tr;
                tr.target = t.value("target", "");
                try {
                    tr.property = parseProperty(t.value("property", ""));
                } catch (const std::exception& e) {
                    throw std::runtime_error(tw + ".property: " + e.what());
                }
                if (!t.contains("keys") || !t["keys"].is_array())
                    throw std::runtime_error(tw + ".keys: expected an array of [time, value]");
                float last = -1;
                for (size_t ki = 0; ki < t["keys"].size(); ++ki) {
                    const auto& kj = t["keys"][ki];
                    std::string kw = tw + ".keys[" + std::to_string(ki) + "]";
                    if (!kj.is_array() || kj.size() != 2 || !kj[0].is_number())
                        throw std::runtime_error(kw + ": expected [time, value]");
                    AnimationTrack::Key k{kj[0].get<float>(), {}, 0, {}, false};
                    if (k.time < last)
                        throw std::runtime_error(kw + ": keys must be in time order");
                    last = k.time;
                    const auto& v = kj[1];
                    using P = AnimationTrack::Property;
                    switch (tr.property) {
                        case P::Position:
                        case P::Scale:
                            if (!v.is_array() || v.size() < 2 || !v[0].is_number() ||
                                !v[1].is_number())
                                throw std::runtime_error(kw + ": expected [x, y]");
                            k.vec = {v[0].get<float>(), v[1].get<float>(),
                                     v.size() > 2 ? v[2].get<float>()
                                                  : (tr.property == P::Scale ? 1.0f : 0.0f)};
                            break;
                        case P::Rotation:
                        case P::Alpha:
                            if (!v.is_number())
                                throw std::runtime_error(kw + ": expected a number");
                            k.number = v.get<float>();
                            break;
                        case P::Sprite:
                            if (!v.is_string()) throw std::runtime_error(kw + ": expected a path");
                            k.text = v.get<std::string>();
                            break;
                        case P::Active:
                            if (!v.is_boolean())
                                throw std::runtime_error(kw + ": expected true or false");
                            k.flag = v.get<bool>();
                            break;
                    }
                    tr.keys.push_back(std::move(k));
                }
                st.tracks.push_back(std::move(tr));
            }
        }
        if (sj.contains("events"))
            for (const auto& e : sj["events"])
                st.events.emplace_back(e.value("time", 0.0f), e.value("call", std::string{}));
        out[name] = std::move(st);
    }
    return out;
}

}  // namespace platform
