#pragma once
// The little character that runs across the screen now and then, stops in the middle for three
// seconds, and falls when tapped; RaycastClick finds the tap.
#include <cstdint>
#include <string>

#include "app/Singleton.h"
#include "platform/Animator.h"
#include "platform/Coroutine.h"

enum class stateImposter : int32_t { Idle = 0, RunLeft = 1, RunRight = 2, Hello = 3, Hand = 4, Die = 5 };

class ImposterControl : public Singleton<ImposterControl> {
  public:
    static constexpr const char* kClassName = "ImposterControl";

    stateImposter state = stateImposter::Idle;
    stateImposter cacheState = stateImposter::Idle;
    platform::Ref<platform::Animator> characterAnim;
    platform::Ref<platform::GameObject> m_transform;
    bool isHand = false;
    std::string animDie = "Die";
    std::string animRun = "Run";
    std::string animIdle = "Idle";
    std::string animHand = "Hand";
    float speed = 0.05f;
    float posY = -4.2f;

    void Awake() override;
    void Start() override;
    void Update() override;

    platform::Co Run(int time);
    void ClickImposter();
    void Die();
    void EndHand();

    // Height of the path for a screen of this shape.
    static float PathHeight(float screenWidth, float screenHeight);

  private:
    void play(const std::string& name);
};

class RaycastClick : public platform::Component {
  public:
    void FixedUpdate() override;
};

// Brings the character on stage: after `delay` seconds it shows it and starts its first run.
class ImposterSpawner : public platform::Component {
  public:
    platform::Ref<ImposterControl> target;
    float delay = 2;
    void Start() override;
};
