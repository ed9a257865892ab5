#pragma once
// What the front end draws. These components only hold state; the renderer reads it.
//
// World space: 1 unit = 192 canvas pixels at the 1080 x 1920 reference resolution, so the
// camera (orthographic size 5) shows 10 units from bottom to top.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/Animated.h"
#include "platform/Component.h"
#include "platform/Math.h"

namespace platform {

class ComponentRegistry;

constexpr float kCanvasPixelsPerUnit = 192.0f;

// Unity-style colour gradient: colour keys and alpha keys, evaluated at t in [0, 1].
struct Gradient {
    std::vector<std::pair<float, Color>> colorKeys{{0.0f, Color{}}, {1.0f, Color{}}};
    std::vector<std::pair<float, float>> alphaKeys{{0.0f, 1.0f}, {1.0f, 1.0f}};
    Color Evaluate(float t) const;
};

// Named float properties read by a shader-like effect in the renderer. The only effect so far
// is "Shine": a light band sweeping over the picture ("_Width" of the band as a fraction of the
// picture, "_TimeController" its position from 0 to 1).
struct Material {
    std::string shader;  // "" = plain
    std::map<std::string, float> floats;
    void SetFloat(const std::string& name, float v) { floats[name] = v; }
    float GetFloat(const std::string& name, float fallback = 0) const {
        auto it = floats.find(name);
        return it == floats.end() ? fallback : it->second;
    }
};

class SpriteRenderer : public Component, public AnimatedProperties {
  public:
    std::string sprite;  // content path of a PNG or SVG; empty draws nothing
    Vec2 size{0, 0};     // world units; zero = the picture's own size
    Color color{};
    int sortingOrder = 0;
    bool flipX = false;
    Material material;

    void setAnimatedAlpha(float alpha) override { color.a = alpha; }
    void setAnimatedSprite(const std::string& s) override { sprite = s; }
};

class LineRenderer : public Component {
  public:
    std::vector<Vec3> positions;  // world space
    Gradient colorGradient;       // from the first point to the last
    float width = 0.16f;          // world units
    int sortingOrder = 10;
    bool roundCaps = true;
    // A rim around the line, drawn under it in the same pass (world units on each side; 0 = no
    // rim). Its alpha is multiplied by the gradient's.
    float outlineWidth = 0;
    Color outlineColor{0, 0, 0, 1};

    int positionCount() const { return static_cast<int>(positions.size()); }
    void setPositionCount(int n) { positions.resize(static_cast<size_t>(n)); }
    void SetPosition(int i, Vec3 p) { positions.at(static_cast<size_t>(i)) = p; }
};

// SpriteRenderer and LineRenderer, for templates.
void RegisterRenderComponents(ComponentRegistry& registry);

}  // namespace platform
