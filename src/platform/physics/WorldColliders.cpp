/*
 * Keeps a world's collider components in step with the collision module and turns its contact
 * pairs into trigger callbacks. An update syncs the active colliders first, then asks for the new
 * pairs, maps their ids back to components and tells both game objects. Point queries take the
 * same way from id to component to object.
 */
#include "platform/physics/WorldColliders.h"

#include <memory>

#include "platform/Guard.h"
#include "platform/World.h"
#include "platform/physics/Collider2D.h"

namespace platform::physics {

WorldColliders& WorldColliders::of(World& world) {
    WorldPhysics* attached = world.physics();
    if (!attached) {
        auto made = std::make_unique<WorldColliders>();
        attached = made.get();
        world.attachPhysics(std::move(made));
    }
    auto* colliders = dynamic_cast<WorldColliders*>(attached);
    if (!colliders) throw EngineError("the world's physics is not the collision module");
    return *colliders;
}

void WorldColliders::remove(Collider2D* c) {
    std::erase(colliders_, c);
}

Collider2D* WorldColliders::colliderById(ColliderId id) const {
    for (auto* c : colliders_)
        if (c->colliderId() == id) return c;
    return nullptr;
}

namespace {
void sendTrigger(GameObject* go, Collider2D* other) {
    // A copy of the pointers is walked, so a handler that adds a component does not disturb the
    // iteration.
    std::vector<Component*> comps;
    for (auto& c : go->components()) comps.push_back(c.get());
    for (auto* c : comps)
        if (c->isActiveAndEnabled())
            guarded("OnTriggerEnter2D", c, [c, other] { c->OnTriggerEnter2D(other); });
}
}  // namespace

void WorldColliders::updateContacts() {
    for (auto* c : colliders_)
        if (c->isActiveAndEnabled()) c->sync();
    std::vector<ContactBegin> begins;
    collisions_.updateContacts(begins);
    for (auto& b : begins) {
        Ref<Collider2D> a = colliderById(b.a), o = colliderById(b.b);
        if (!a || !o) continue;
        GameObject* ga = a->gameObject();
        GameObject* gb = o->gameObject();
        if (ga->activeInHierarchy()) sendTrigger(ga, o.get());
        // The first object's handlers may have destroyed either collider, so both references are
        // tested again before the second object is told.
        if (a && o && gb->activeInHierarchy()) sendTrigger(gb, a.get());
    }
}

GameObject* WorldColliders::objectAt(Vec2 p) {
    if (auto hit = collisions_.queryPoint(p))
        if (Collider2D* c = colliderById(hit->collider)) return c->gameObject();
    return nullptr;
}

}  // namespace platform::physics
