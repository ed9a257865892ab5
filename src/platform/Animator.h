#pragma once
// Keyframed animation states played by name.
//
// A state animates position / scale / rotation / alpha / sprite / active of the animator's
// object and its children (tracks name them by path). States are data (see content docs).
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Component.h"
#include "platform/Math.h"

namespace platform {

struct AnimationTrack {
    enum class Property { Position, Scale, Rotation, Alpha, Sprite, Active };
    std::string target;  // path below the animator's object; "" = the object itself
    Property property = Property::Position;
    struct Key {
        float time;
        Vec3 vec;          // position / scale
        float number = 0;  // rotation / alpha
        std::string text;  // sprite
        bool flag = false;
    };
    std::vector<Key> keys;
};

struct AnimationState {
    float length = 1;
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<std::pair<float, std::string>> events;  // time, event name
};

class Animator : public Component {
  public:
    std::map<std::string, AnimationState> states;
    std::string defaultState;  // played from its start when enabled; "" = rest pose
    float speed = 1;
    // Called with the event's name when playback passes an event time.
    std::function<void(const std::string&)> onEvent;

    // Plays a state from normalizedTime (0 = its start). Unknown names log and do nothing.
    void Play(const std::string& state, int layer = 0, float normalizedTime = 0);
    const std::string& currentState() const { return current_; }
    float stateTime() const { return time_; }
    bool HasState(const std::string& name) const { return states.count(name) != 0; }

    void OnEnable() override;
    void LateUpdate() override;
    // Applies the current state at the current time (also used right after Play).
    void sample();

    // Reads states from JSON; throws ContentError (no file; the field below the Animator, such
    // as "states.Win.tracks[0].keys[1]") on bad data.
    static std::map<std::string, AnimationState> parseStates(const nlohmann::json& states);

  private:
    struct Rest {
        Vec3 position, scale;
        float rotation;
    };
    GameObject* resolve(const std::string& path) const;
    std::string current_;
    float time_ = 0;
};

}  // namespace platform
