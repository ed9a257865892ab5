#pragma once
// The user interface's part of the frame loop: a press goes to the topmost raycast target on any
// canvas, a release on the button it pressed queues a click, and the clicks run after the
// frame's Start calls. The first canvas that wakes in a world attaches it.
#include <vector>

#include "platform/Object.h"
#include "platform/WorldParts.h"

namespace platform {

class Button;
class World;

class CanvasPointer final : public PointerRouter {
  public:
    explicit CanvasPointer(World& world) : world_(world) {}

    // Attaches the router to the world unless it has one.
    static void attachTo(World& world);

    bool press(Vec2 p, GameObject*& button) override;
    void release(GameObject& button, Vec2 p, float draggedPixels) override;
    void runClicks() override;

  private:
    World& world_;
    std::vector<Ref<Button>> clicks_;
};

}  // namespace platform
