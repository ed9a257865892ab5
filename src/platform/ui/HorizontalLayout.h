#pragma once
// Places the active children of its object in a centred row, `spacing` canvas pixels apart, so
// a row of controls stays balanced when one of them is hidden.
#include "platform/Component.h"

namespace platform {

class HorizontalLayout : public Component {
  public:
    float spacing = 300;
    void LateUpdate() override;
    // Places the children now (also done every frame).
    void Arrange();
};

}  // namespace platform
