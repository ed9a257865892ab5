#pragma once
// Value tweens in the style of cocos2d actions / DOTween: move, scale, path and integer
// tweens with a duration, an ease and a completion action that runs once.
#include <functional>
#include <memory>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Time.h"

namespace platform {

enum class Ease {
    Linear,  // the default
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,  // standard overshoot 1.70158
    OutElastic,
    OutBounce,
};

// Eased progress for t in [0, 1] (OutBack overshoots above 1 before settling on 1).
float evaluateEase(Ease ease, float t);

class Tween {
  public:
    Tween& SetEase(Ease e) {
        ease_ = e;
        return *this;
    }
    Tween& OnComplete(std::function<void()> fn) {
        onComplete_ = std::move(fn);
        return *this;
    }
    Tween& SetDelay(float seconds) {
        delay_ = seconds;
        return *this;
    }
    // Runs on real time instead of game time.
    Tween& SetUpdate(bool ignoreTimeScale) {
        realtime_ = ignoreTimeScale;
        return *this;
    }
    void Kill() { killed_ = true; }
    bool isActive() const { return !killed_ && !completed_; }

  private:
    friend class Tweens;
    enum class Kind { Move, LocalMove, Scale, Path, IntValue };
    Kind kind_;
    Ref<GameObject> target_;
    bool hasTarget_ = false;
    float duration_ = 0, elapsed_ = 0, delay_ = 0;
    Ease ease_ = Ease::Linear;
    bool realtime_ = false, killed_ = false, completed_ = false;
    Vec3 from_{}, to_{};
    std::vector<Vec3> path_;
    int fromInt_ = 0, toInt_ = 0;
    std::function<void(int)> onInt_;
    std::function<void()> onComplete_;
};

class Tweens {
  public:
    Tween& DOMove(GameObject* target, Vec3 to, float duration);
    Tween& DOLocalMove(GameObject* target, Vec3 to, float duration);
    Tween& DOScale(GameObject* target, Vec3 to, float duration);
    Tween& DOScale(GameObject* target, float to, float duration) {
        return DOScale(target, Vec3{to, to, to}, duration);
    }
    // Moves through the points as straight segments at constant speed (world positions).
    Tween& DOPath(GameObject* target, std::vector<Vec3> points, float duration);
    // Counts from `from` to `to`, calling onUpdate with the rounded value on every update.
    Tween& DOValue(int from, int to, float duration, std::function<void(int)> onUpdate);
    // Ends every tween of an object without completing it.
    void Kill(GameObject* target);

    void update(const Time& now);
    size_t activeCount() const;

  private:
    Tween& add(Tween::Kind kind, GameObject* target, float duration);
    void apply(Tween& t, float eased);
    std::vector<std::unique_ptr<Tween>> tweens_;
};

}  // namespace platform
