#pragma once
// Pointer and key input, and where it comes from.
#include <deque>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace platform {

class GameObject;

// Everything that happened since the previous frame, in order.
struct InputFrame {
    struct Pointer {
        enum class Kind { Down, Move, Up } kind;
        Vec2 screen;  // window pixels, origin top-left
    };
    std::vector<Pointer> pointer;
    bool backKey = false;   // Escape / Android back
    bool debugKey = false;  // P
    bool quit = false;      // window closed
    bool pause = false;     // app sent to background
    bool resume = false;
};

class InputSource {
  public:
    virtual ~InputSource() = default;
    virtual void poll(InputFrame& out) = 0;
};

// Input scripted frame by frame, for tests and the bot.
class ScriptedInput final : public InputSource {
  public:
    // Each call describes the next frame that has not been scripted yet.
    ScriptedInput& press(Vec2 screen);
    ScriptedInput& move(Vec2 screen);
    ScriptedInput& release(Vec2 screen);
    ScriptedInput& back();
    ScriptedInput& idle(int frames = 1);
    // Adds to the frame being scripted instead of starting a new one.
    InputFrame& current();
    bool empty() const { return frames_.empty(); }
    void poll(InputFrame& out) override;

  private:
    std::deque<InputFrame> frames_;
};

// What the game reads; refreshed once per frame by the world.
class Input {
  public:
    bool GetMouseButtonDown() const { return pressed_; }
    bool GetMouseButton() const { return held_; }
    bool GetMouseButtonUp() const { return released_; }
    Vec2 mousePosition() const { return position_; }  // window pixels, origin top-left
    bool backKeyDown() const { return back_; }
    bool debugKeyDown() const { return debug_; }

    void apply(const InputFrame& f);

  private:
    bool pressed_ = false, held_ = false, released_ = false, back_ = false, debug_ = false;
    bool down_ = false;
    Vec2 position_{};
};

// Orthographic camera: `orthographicSize` world units from the centre to the top edge. The view
// keeps a 9:16 portrait design area, letterboxed inside the window.
class Camera {
  public:
    float orthographicSize = 5.0f;
    Vec2 position{0, 0};
    static constexpr float kDesignAspect = 9.0f / 16.0f;
    static constexpr float kCanvasWidth = 1080, kCanvasHeight = 1920;

    void setScreenSize(float w, float h) { screenW_ = w, screenH_ = h; }
    Vec2 screenSize() const { return {screenW_, screenH_}; }
    // The 9:16 viewport inside the window, in window pixels: x, y (top-left), w, h.
    void viewport(float& x, float& y, float& w, float& h) const;
    Vec3 ScreenToWorldPoint(Vec2 screen) const;
    Vec2 WorldToScreenPoint(Vec3 world) const;
    float pixelsPerUnit() const;

  private:
    float screenW_ = 540, screenH_ = 960;
};

// The user interface's pointer routing: which control is selected, which button is pressed.
class EventSystem {
  public:
    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    void SetSelectedGameObject(GameObject* go) { selected_ = go; }
    GameObject* pressedObject() const { return pressed_.get(); }
    bool pointerOverUI() const { return overUI_; }

  private:
    friend class World;
    Ref<GameObject> selected_;
    Ref<GameObject> pressed_;
    bool overUI_ = false;
};

}  // namespace platform
