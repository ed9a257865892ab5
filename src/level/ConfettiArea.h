#pragma once
// Where a level's win confetti may settle: a box (world units, centred on its object) over a
// part of the picture that holds no art, so no bit covers what the player just drew or its
// scene.
#include "platform/Component.h"
#include "platform/Math.h"

class ConfettiArea : public platform::Component {
  public:
    platform::Vec2 size{4.5f, 0.8f};
};
