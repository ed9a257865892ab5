#pragma once
// Collider components. Every collider reports trigger contacts only (nothing is pushed); a
// pair reports when one side belongs to an object with a Rigidbody2D (on it or a parent), as in
// Unity. Shapes follow their object's transform; the engine syncs them once per frame.
#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace platform {

class ComponentRegistry;

namespace physics {
class CollisionWorld;
class WorldColliders;
}  // namespace physics

class Rigidbody2D : public Component {};

class Collider2D : public Component {
  public:
    bool isTrigger = true;
    Vec2 offset{0, 0};

    uint32_t colliderId() const { return id_; }
    Bounds bounds() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Pushes the world-space shape to the collision world when it changed.
    void sync();

  protected:
    virtual uint32_t create(bool hasBody) = 0;
    virtual void push(bool transformChanged) = 0;
    bool hasBody() const;
    void markDirty() { dirty_ = true; }
    // The world's collision module, from Awake on.
    physics::CollisionWorld& shapes() const;
    uint32_t id_ = 0;

  private:
    physics::WorldColliders* colliders_ = nullptr;
    bool dirty_ = true;
    Vec3 lastPos_{}, lastScale_{};
    float lastRot_ = 0;
};

class CircleCollider2D : public Collider2D {
  public:
    float radius() const { return radius_; }
    void setRadius(float r) {
        radius_ = r;
        markDirty();
    }

  protected:
    uint32_t create(bool hasBody) override;
    void push(bool transformChanged) override;

  private:
    float radius_ = 0.5f;
};

class BoxCollider2D : public Collider2D {
  public:
    Vec2 size() const { return size_; }
    void setSize(Vec2 s) {
        size_ = s;
        markDirty();
    }

  protected:
    uint32_t create(bool hasBody) override;
    void push(bool transformChanged) override;

  private:
    Vec2 size_{1, 1};
};

class EdgeCollider2D : public Collider2D {
  public:
    float edgeRadius = 0;
    const std::vector<Vec2>& points() const { return points_; }
    // Replaces the whole point list (local coordinates).
    void SetPoints(const std::vector<Vec2>& pts) {
        points_ = pts;
        replaced_ = true;
        markDirty();
    }
    // The same as SetPoints with the list grown by one point, at the cost of that point only
    // (a stroke grows by a point a frame and may reach thousands).
    void AddPoint(Vec2 p) {
        points_.push_back(p);
        markDirty();
    }

  protected:
    uint32_t create(bool hasBody) override;
    void push(bool transformChanged) override;

  private:
    std::vector<Vec2> points_;
    std::vector<Vec2> world_;  // the points as last pushed, in world space
    bool replaced_ = true;     // world_ no longer matches the front of points_
};

// Rigidbody2D and the colliders, for templates.
void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace platform
