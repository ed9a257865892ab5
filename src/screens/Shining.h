#pragma once
// Sweeps a band of light across its object's image and sprite, again and again, through the
// "_Width" and "_TimeController" properties of their shine material.
#include "platform/Component.h"
#include "platform/Coroutine.h"
#include "platform/render/Renderers.h"
#include "platform/ui/UI.h"

class Shining : public platform::Component {
  public:
    float width = 0.2f;
    float shiningTime = 1.0f;
    platform::Ref<platform::Image> image;
    platform::Ref<platform::SpriteRenderer> sprite;
    float waitForSeconds = 1.0f;  // the pause between sweeps

    void Awake() override;
    void OnEnable() override;
    platform::Co Shine();
    platform::Co Shine2();

  private:
    platform::Co sweep(platform::Material* material);
};
