#pragma once
// The parts of the frame loop that belong to the engine's upper modules. The collision module
// (platform/physics) and the user interface (platform/ui) attach theirs to a world the first
// time a collider or a canvas wakes in it, so the core knows neither colliders nor controls.
#include "platform/Math.h"

namespace platform {

class GameObject;

class WorldPhysics {
  public:
    virtual ~WorldPhysics() = default;
    // Once a frame after the fixed steps: shapes follow their objects, then OnTriggerEnter2D
    // runs for every pair that began touching.
    virtual void updateContacts() = 0;
    // The object of the enabled collider that contains p (world units), or nullptr.
    virtual GameObject* objectAt(Vec2 p) = 0;
};

class PointerRouter {
  public:
    virtual ~PointerRouter() = default;
    // A press at p (world units): true when it landed on the user interface; `button` becomes
    // the object of the interactable button it pressed, if any.
    virtual bool press(Vec2 p, GameObject*& button) = 0;
    // The pointer went up at p over `button`, pressed before, `draggedPixels` screen pixels
    // away from where it went down: a click when it is still on the button.
    virtual void release(GameObject& button, Vec2 p, float draggedPixels) = 0;
    // The clicks the releases of this frame made, after the frame's Start calls.
    virtual void runClicks() = 0;
};

}  // namespace platform
