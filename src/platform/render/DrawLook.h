#pragma once
// How the renderer shows the state of a button, shared by every screen.
#include "platform/Component.h"

namespace platform::render {

// A pressed button shrinks a little and darkens; a button that is not interactable fades.
constexpr float kPressedScale = 0.96f;
constexpr float kPressedShade = 0.9f;
constexpr float kDisabledOpacity = 0.45f;

// Shows the pressed look on this button without a pointer holding it (for the gallery and
// screenshots of the controls).
class PressedLookPreview : public Component {};

}  // namespace platform::render
