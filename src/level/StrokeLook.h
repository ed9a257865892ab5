#pragma once
// How the stroke looks beyond its own line: an ink outline that keeps a light pen visible on
// light art, and a short fade of a stroke that did not win. Neither touches the stroke's
// collider, its judge or its lifetime.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/render/Renderers.h"

// On the stroke template: mirrors the stroke's points into a wider ink line drawn under it.
class StrokeOutline : public platform::Component {
  public:
    platform::Ref<platform::LineRenderer> outline;
    platform::Color color = platform::Color::rgb(0x24304A);
    void LateUpdate() override;
};

// Beside DrawLine: at a release that did not win, a copy of the stroke's look (no collider, no
// tag) fades out while the stroke itself is destroyed as always.
class StrokeFade : public platform::Component {
  public:
    float duration = 0.25f;
    void LateUpdate() override;

  private:
    platform::Ref<platform::Component> lastLevel_;
    bool lastWon_ = false;
};

// The fading copy: lowers the alpha of every line below it, then removes itself.
class FadingStroke : public platform::Component {
  public:
    float duration = 0.25f;
    void Update() override;

  private:
    float elapsed_ = 0;
    std::vector<
        std::pair<platform::Ref<platform::LineRenderer>, std::vector<std::pair<float, float>>>>
        lines_;
    friend class StrokeFade;
};
