#pragma once
// The rules inside each level template: waypoints, walls, the judge at the release, the hint
// pulse and the win.
#include <vector>

#include "app/Singleton.h"
#include "platform/Animator.h"
#include "platform/Coroutine.h"

class LevelManager : public Singleton<LevelManager> {
  public:
    static constexpr const char* kClassName = "LevelManager";

    platform::Ref<platform::GameObject> hint;
    platform::Ref<platform::GameObject> hintInstan;
    platform::Ref<platform::GameObject> first;
    platform::Ref<platform::GameObject> success;
    std::vector<platform::Ref<platform::GameObject>> listHint;
    std::vector<platform::Ref<platform::GameObject>> listWall;  // left, right, bottom, top
    platform::Ref<platform::GameObject> iconSuccess;
    int totalpoint = 0;
    int presentcount = 0;
    platform::Ref<platform::Animator> anim;
    bool levelAnimation = false;
    bool collisionWall = false;
    bool isWin = false;
    float distance = 1.8f;
    float posX_left = 0, posX_right = 0, posY_bottom = 0, posY_top = 0;

    void Start() override;
    void Update() override;

    void ShowHint();
    void ShowSuccess();
    platform::Co Win();
    void SuccessPoint() { ++presentcount; }
    void CollisionWall() { collisionWall = true; }

    // The live template's rules (a lookup that never keeps a template past its destruction).
    static LevelManager* Current();
};

class Point : public platform::Component {
  public:
    platform::Ref<platform::Animator> anim;
    void Start() override;
    void OnTriggerEnter2D(platform::Collider2D* other) override;
    void CallAnim(float time, float timeloop);
    void PlayAnim();
};

class Wall : public platform::Component {
  public:
    void OnTriggerEnter2D(platform::Collider2D* other) override;
};
