/*
 * Fills the shared component registry module by module; call_once makes repeated or concurrent
 * calls harmless, and later callers return with the registration complete.
 */
#include "platform/engine/Engine.h"

#include <mutex>

#include "platform/Resources.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Renderers.h"
#include "platform/ui/UI.h"

namespace platform {

void RegisterEngineComponents() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto& r = ComponentRegistry::instance();
        RegisterCoreComponents(r);
        RegisterRenderComponents(r);
        RegisterPhysicsComponents(r);
        RegisterUiComponents(r);
    });
}

}  // namespace platform
