#pragma once
// User interface controls on a canvas of 1080 x 1920 reference pixels.
//
// The canvas is an object whose scale turns canvas pixels into world units; its children place
// themselves in canvas pixels (origin at the centre, y up) and are drawn after the world, in
// hierarchy order. Every UI object sits on layer 5.
#include <functional>
#include <string>

#include "platform/Animated.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/WorldLocal.h"
#include "platform/render/Renderers.h"

namespace platform {

class ComponentRegistry;

class Canvas : public Component {
  public:
    int sortingOrder = 0;  // canvases draw after the world, lower first
    // Attaches the pointer routing of controls (CanvasPointer) to the world.
    void Awake() override;
};

// Anything drawn on the canvas; `size` is its box in canvas pixels, centred on the object.
class Graphic : public Component, public AnimatedProperties {
  public:
    Vec2 size{100, 100};
    Color color{};
    bool raycastTarget = true;  // takes pointer presses (blocks what is below)

    void setAnimatedAlpha(float alpha) override { color.a = alpha; }
};

class Image : public Graphic {
  public:
    std::string sprite;  // content path; empty draws a plain rectangle of `color`
    bool preserveAspect = true;
    Material material;
    // Size becomes the picture's own size in canvas pixels.
    void SetNativeSize();

    void setAnimatedSprite(const std::string& s) override { sprite = s; }
};

class Text : public Graphic {
  public:
    enum class Align { Left, Center, Right };
    Text() {
        raycastTarget = false;
        color = Color::rgb(0x24304A);
    }
    std::string text;
    float fontSize = 48;  // canvas pixels
    Align alignment = Align::Center;
    std::string font = "fonts/Quicksand-Bold.ttf";
};

class Button : public Component {
  public:
    std::function<void()> onClick;
    bool interactable = true;
    // Played for every click (set once by the game: the button sound).
    static inline WorldLocal<std::function<void()>, Button> clickSound;

    bool isPressed() const;  // held down by the pointer right now (pressed look)
    Vec2 hitSize() const;    // the box of this object's Graphic, in canvas pixels
};

// Asks the renderer to draw this object's subtree (a popup's panel) into a layer of its own and
// copy that, scaled while the object's own scale animates, as long as nothing on it changes;
// whatever changes is drawn directly in its place.
class DrawnAsLayer : public Component {};

// The box of a UI object in world units (for hit tests and placement).
Bounds uiWorldBounds(const GameObject& go, Vec2 sizePixels);

// Canvas, Image, Text and Button, for templates.
void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace platform
