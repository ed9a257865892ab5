/*
 * Ties component names to functions that copy named template fields into the component, passing
 * limits along for sizes and the sorting order.
 */
#include "platform/Resources.h"
#include "platform/ui/UI.h"

namespace platform {

void RegisterUiComponents(ComponentRegistry& r) {
    constexpr int kOrder = limits::kMaxSortingOrder;
    r.add<Canvas>("Canvas", [](Canvas& c, const FieldReader& f) {
        f.get("order", c.sortingOrder, -kOrder - 1, kOrder);
    });
    // preserveAspect and material are not read here, so this function leaves them as the class
    // sets them.
    r.add<Image>("Image", [](Image& c, const FieldReader& f) {
        f.get("sprite", c.sprite);
        f.get("size", c.size, 0, limits::kMaxMagnitude);
        f.get("color", c.color);
        f.get("raycastTarget", c.raycastTarget);
    });
    // raycastTarget is not read either, so it stays false from Text's constructor.
    r.add<Text>("Text", [](Text& c, const FieldReader& f) {
        f.get("text", c.text);
        f.get("fontSize", c.fontSize, 1, 1000);
        f.get("size", c.size, 0, limits::kMaxMagnitude);
        f.get("color", c.color);
    });
    r.add<Button>("Button",
                  [](Button& c, const FieldReader& f) { f.get("interactable", c.interactable); });
}

}  // namespace platform
