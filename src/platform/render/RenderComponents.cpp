/*
 * Tells the component registry how to fill a sprite or line component from the named fields of a
 * template, passing limits along with the numeric ones.
 */
#include "platform/Resources.h"
#include "platform/render/Renderers.h"

namespace platform {

void RegisterRenderComponents(ComponentRegistry& r) {
    constexpr int kOrder = limits::kMaxSortingOrder;
    r.add<SpriteRenderer>("SpriteRenderer", [](SpriteRenderer& c, const FieldReader& f) {
        f.get("sprite", c.sprite);
        f.get("size", c.size, 0, limits::kMaxMagnitude);
        f.get("color", c.color);
        f.get("order", c.sortingOrder, -kOrder - 1, kOrder);
        f.get("flipX", c.flipX);
        // Read into a local because the state has to go through setEnabled.
        bool enabled = true;
        f.get("enabled", enabled);
        c.setEnabled(enabled);
    });
    r.add<LineRenderer>("LineRenderer", [](LineRenderer& c, const FieldReader& f) {
        f.get("width", c.width, 0, limits::kMaxMagnitude);
        f.get("order", c.sortingOrder, -kOrder - 1, kOrder);
        f.get("outlineWidth", c.outlineWidth, 0, limits::kMaxMagnitude);
        f.get("outlineColor", c.outlineColor);
        int count = 0;
        // Sizes the list before any point is set: SetPosition uses at(), which throws for an index
        // past this count.
        f.get("positionCount", count, 0, limits::kMaxPositionCount);
        c.setPositionCount(count);
    });
}

}  // namespace platform
