/*
 * Keeps the hub's interface pointer in a slot of the current world, beside a Ref to the hub
 * component; once that Ref is empty, Current() withholds the raw pointer.
 */
#include "level/LevelHost.h"

#include "platform/Component.h"
#include "platform/World.h"

namespace {
struct HostSlot {
    platform::Ref<platform::Component> hub;
    LevelHost* host = nullptr;
};
}  // namespace

LevelHost* LevelHost::Current() {
    auto& slot = platform::World::current().context<HostSlot>();
    return slot.hub ? slot.host : nullptr;
}

void LevelHost::Register(platform::Component* hub, LevelHost* host) {
    auto& slot = platform::World::current().context<HostSlot>();
    slot.hub = hub;
    slot.host = host;
}
