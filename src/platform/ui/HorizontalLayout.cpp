/*
 * Recomputes the row from the children's own active flags in LateUpdate, changing only their local
 * x.
 */
#include "platform/ui/HorizontalLayout.h"

namespace platform {

void HorizontalLayout::LateUpdate() {
    Arrange();
}

void HorizontalLayout::Arrange() {
    int shown = 0;
    for (GameObject* ch : gameObject()->children())
        if (ch->activeSelf()) ++shown;
    // Three shown children at spacing 300 get -300, 0 and 300; two get -150 and 150.
    float x = -spacing * static_cast<float>(shown - 1) / 2;
    for (GameObject* ch : gameObject()->children()) {
        if (!ch->activeSelf()) continue;
        Vec3 p = ch->localPosition();
        ch->setLocalPosition({x, p.y, p.z});
        x += spacing;
    }
}

}  // namespace platform
