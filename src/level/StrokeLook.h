#pragma once
// A stroke that did not win fades out at the release instead of vanishing. Only its look
// fades: the stroke itself, its collider and the judge are untouched.
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/render/Renderers.h"

// Beside DrawLine: at a release that did not win, a copy of the stroke's line (no collider, no
// tag) fades out while the stroke itself is destroyed as always.
class StrokeFade : public platform::Component {
  public:
    float duration = 0.25f;
    void LateUpdate() override;

  private:
    platform::Ref<platform::Component> lastLevel_;
    bool lastWon_ = false;
};

// The fading copy: lowers its line's alpha, then removes itself.
class FadingStroke : public platform::Component {
  public:
    float duration = 0.25f;
    void Update() override;

  private:
    float elapsed_ = 0;
    std::vector<std::pair<float, float>> alphas_;  // the line's own alpha keys
    friend class StrokeFade;
};
