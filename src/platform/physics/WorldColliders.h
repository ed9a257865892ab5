#pragma once
// A world's collider components on one CollisionWorld: the collision module's part of the frame
// loop. It attaches itself to a world the first time something there asks for it (a collider
// waking, a query of the game), so a world without colliders does no physics work.
#include <cstdint>
#include <vector>

#include "platform/WorldParts.h"
#include "platform/physics/CollisionWorld.h"

namespace platform {

class Collider2D;
class World;

namespace physics {

class WorldColliders final : public WorldPhysics {
  public:
    // The world's colliders, attached to it on first use.
    static WorldColliders& of(World& world);

    CollisionWorld& collisionWorld() { return collisions_; }
    void add(Collider2D* c) { colliders_.push_back(c); }
    void remove(Collider2D* c);
    Collider2D* colliderById(ColliderId id) const;

    void updateContacts() override;
    GameObject* objectAt(Vec2 p) override;

  private:
    CollisionWorld collisions_;
    std::vector<Collider2D*> colliders_;
};

// What the game asks of a world's collision module: ray and point queries by collider id, and
// the collider component behind an id.
inline CollisionWorld& collisionWorld(World& world) {
    return WorldColliders::of(world).collisionWorld();
}
inline Collider2D* colliderById(World& world, ColliderId id) {
    return WorldColliders::of(world).colliderById(id);
}

}  // namespace physics
}  // namespace platform
