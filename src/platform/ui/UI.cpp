/*
 * Connects canvases to the world's pointer routing and supplies the boxes, in world units, that
 * pointer positions are tested against.
 */
#include "platform/ui/UI.h"

#include <cmath>

#include "platform/World.h"
#include "platform/ui/CanvasPointer.h"

namespace platform {

void Canvas::Awake() {
    CanvasPointer::attachTo(world());
}

bool Button::isPressed() const {
    return world().eventSystem().pressedObject() == gameObject() &&
           world().input().GetMouseButton();
}

Vec2 Button::hitSize() const {
    if (auto* g = GetComponent<Graphic>()) return g->size;
    // Without a Graphic the box shrinks to a point at the object's position.
    return {0, 0};
}

Bounds uiWorldBounds(const GameObject& go, Vec2 sizePixels) {
    Vec3 c = go.position();
    Vec3 s = go.lossyScale();
    // fabs keeps min below max when a negative scale mirrors the object.
    float hw = std::fabs(sizePixels.x * s.x) / 2, hh = std::fabs(sizePixels.y * s.y) / 2;
    return {{c.x - hw, c.y - hh}, {c.x + hw, c.y + hh}};
}

}  // namespace platform
