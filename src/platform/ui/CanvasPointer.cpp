/*
 * Turns pointer positions in world units into button clicks in three steps. press() searches the
 * world's objects for the graphic that was hit and climbs from it to a Button; release() tests the
 * position again and puts that button in clicks_; runClicks() empties the queue and calls the
 * handlers. The queue holds Ref handles, so an entry that has become empty by then is skipped.
 */
#include "platform/ui/CanvasPointer.h"

#include <algorithm>
#include <memory>

#include "platform/Guard.h"
#include "platform/World.h"
#include "platform/ui/UI.h"

namespace platform {

void CanvasPointer::attachTo(World& world) {
    if (!world.pointerRouter()) world.attachPointerRouter(std::make_unique<CanvasPointer>(world));
}

namespace {
bool inside(const Bounds& b, Vec2 p) {
    return p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y;
}
}  // namespace

bool CanvasPointer::press(Vec2 p, GameObject*& button) {
    // Topmost raycast target on any canvas: the last one drawn.
    GameObject* hit = nullptr;
    int bestCanvas = -1 << 30;
    world_.forEachObject([&](GameObject& g) {
        if (!g.activeInHierarchy()) return;
        auto* gr = g.GetComponent<Graphic>();
        if (!gr || !gr->enabled() || !gr->raycastTarget) return;
        const GameObject* root = &g;
        int order = 0;
        // The climb goes on to the topmost parent, so with nested canvases the outermost one's
        // sortingOrder counts.
        for (const GameObject* o = &g; o; o = o->parent())
            if (auto* cv = o->GetComponent<Canvas>()) {
                root = o;
                order = cv->sortingOrder;
            }
        if (root == &g && !g.GetComponent<Canvas>()) return;  // not on a canvas
        if (!inside(uiWorldBounds(g, gr->size), p)) return;
        // Equal orders let the later object win: with orders 0, 5, 5, 0 the third object is the
        // hit.
        if (order >= bestCanvas) {
            bestCanvas = order;
            hit = &g;
        }
    });
    button = nullptr;
    for (GameObject* o = hit; o; o = o->parent())
        if (auto* b = o->GetComponent<Button>()) {
            // The nearest Button ends the climb even when it cannot be used, so the press does not
            // fall through to a button further up.
            if (b->interactable && b->enabled()) button = o;
            break;
        }
    return hit != nullptr;
}

// Dividing by pixelsPerUnit gives world units, which are then turned into canvas pixels; the floor
// of 1 avoids a division by zero.
void CanvasPointer::release(GameObject& pressed, Vec2 p, float draggedPixels) {
    auto* b = pressed.GetComponent<Button>();
    if (!b) return;
    // A drag of 40 canvas pixels or more is a scroll, not a click.
    float dragged =
        draggedPixels / std::max(1.0f, world_.camera().pixelsPerUnit()) * kCanvasPixelsPerUnit;
    if (inside(uiWorldBounds(pressed, b->hitSize()), p) && dragged < 40.0f && b->interactable &&
        pressed.activeInHierarchy())
        clicks_.push_back(b);
}

void CanvasPointer::runClicks() {
    // The queue is moved out first, so a click queued by a handler waits for the next run and
    // cannot disturb this loop.
    auto clicks = std::move(clicks_);
    clicks_.clear();
    for (auto& b : clicks) {
        // Checked again here because an earlier handler in the same batch may have disabled or
        // hidden this button.
        if (!b || !b->interactable || !b->gameObject()->activeInHierarchy()) continue;
        Button* button = b.get();
        if (Button::clickSound) guarded("clickSound", button, [] { Button::clickSound(); });
        if (button->onClick) guarded("onClick", button, [button] { button->onClick(); });
    }
}

}  // namespace platform
