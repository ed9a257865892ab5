#pragma once
// A flying reward icon: pops at its source, then flies along a bent path into the counter.
#include "platform/Component.h"
#include "platform/Math.h"

class ItemFly : public platform::Component {
  public:
    platform::Vec3 trs{};
    void Init(platform::Vec3 t1, platform::Vec3 t2);
    void Fly();
};
