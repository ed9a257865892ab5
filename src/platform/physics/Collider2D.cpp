/*
 * Mirrors collider components into the world's collision module. Awake creates a shape there and
 * keeps its id, which the other calls use until OnDestroy removes it. sync() compares the object's
 * transform with the one last sent and, if it differs or the collider is dirty, lets the
 * subclass's push() send the shape in world space.
 */
#include "platform/physics/Collider2D.h"

#include <cmath>
#include <numbers>

#include "platform/World.h"
#include "platform/physics/CollisionWorld.h"
#include "platform/physics/WorldColliders.h"

namespace platform {

bool Collider2D::hasBody() const {
    for (const GameObject* g = gameObject(); g; g = g->parent())
        if (g->GetComponent<Rigidbody2D>()) return true;
    return false;
}

physics::CollisionWorld& Collider2D::shapes() const {
    return colliders_ ? colliders_->collisionWorld() : physics::collisionWorld(world());
}

Bounds Collider2D::bounds() const {
    return id_ ? shapes().bounds(id_) : Bounds{};
}

void Collider2D::Awake() {
    colliders_ = &physics::WorldColliders::of(world());
    id_ = create(hasBody());
    colliders_->add(this);
    // The module creates shapes enabled, and create() ignores scale, so the shape stays off until
    // OnEnable has pushed the real one.
    shapes().setEnabled(id_, false);
}

void Collider2D::OnEnable() {
    // Forces a push even if the transform matches the remembered one; pushing before enabling
    // builds the pieces from the current shape.
    dirty_ = true;
    sync();
    shapes().setEnabled(id_, true);
}

void Collider2D::OnDisable() {
    if (id_) shapes().setEnabled(id_, false);
}

void Collider2D::OnDestroy() {
    if (!id_) return;
    shapes().remove(id_);
    colliders_->remove(this);
    // Ids start at 1, so 0 means no shape and later calls return early.
    id_ = 0;
}

void Collider2D::sync() {
    if (!id_) return;
    GameObject* go = gameObject();
    Vec3 p = go->position(), s = go->lossyScale();
    float r = go->rotation();
    bool moved = !(p == lastPos_) || !(s == lastScale_) || r != lastRot_;
    if (!moved && !dirty_) return;
    lastPos_ = p, lastScale_ = s, lastRot_ = r;
    push(moved);
    dirty_ = false;
}

uint32_t CircleCollider2D::create(bool body) {
    return shapes().addCircle(gameObject()->transformPoint(offset).xy(), radius_, body);
}

void CircleCollider2D::push(bool) {
    Vec3 s = gameObject()->lossyScale();
    // A circle stays a circle under uneven scale: radius 0.5 at scale (2, -3) becomes 1.5.
    float k = std::max(std::fabs(s.x), std::fabs(s.y));
    shapes().setCircle(id_, gameObject()->transformPoint(offset).xy(), radius_ * k);
}

uint32_t BoxCollider2D::create(bool body) {
    return shapes().addBox(gameObject()->transformPoint(offset).xy(), size_ * 0.5f, 0, body);
}

void BoxCollider2D::push(bool) {
    Vec3 s = gameObject()->lossyScale();
    Vec2 half{size_.x * 0.5f * std::fabs(s.x), size_.y * 0.5f * std::fabs(s.y)};
    float angle = gameObject()->rotation() * std::numbers::pi_v<float> / 180.0f;
    shapes().setBox(id_, gameObject()->transformPoint(offset).xy(), half, angle);
}

uint32_t EdgeCollider2D::create(bool body) {
    return shapes().addEdge({}, edgeRadius, body);
}

void EdgeCollider2D::push(bool transformChanged) {
    GameObject* go = gameObject();
    auto toWorld = [&](Vec2 p) {
        return go->transformPoint(Vec3{p.x + offset.x, p.y + offset.y, 0}).xy();
    };
    // A moved transform changes every world point, so only an unmoved edge can append. With 3
    // points sent and 2 added, indices 3 and 4 go out; with none added the span is empty and
    // changes nothing.
    if (!transformChanged && !replaced_ && world_.size() <= points_.size()) {
        // Only points were added: transform and send just those.
        size_t from = world_.size();
        for (size_t i = from; i < points_.size(); ++i) world_.push_back(toWorld(points_[i]));
        shapes().appendEdgePoints(id_, std::span(world_).subspan(from));
        return;
    }
    world_.resize(points_.size());
    for (size_t i = 0; i < points_.size(); ++i) world_[i] = toWorld(points_[i]);
    shapes().setEdgePoints(id_, world_);
    replaced_ = false;
}

}  // namespace platform
