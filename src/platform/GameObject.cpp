/*
 * Keeps the tree of objects: who is whose child, which scene each belongs to, whether it is
 * active, and where it stands. Only local position, rotation and scale are stored; world values
 * are worked out on each call by walking parent_ up to the root, so moving a parent needs no
 * update below it. Changes of activity run down the tree through propagateActive(), which hands
 * each component to the world to activate or deactivate.
 */
#include "platform/GameObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Component.h"
#include "platform/World.h"

namespace platform {

GameObject::GameObject(World& world, std::string name) : world_(world), name_(std::move(name)) {}
GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (!g->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (active == activeSelf_) return;
    // Compared before and after, because the own flag may change nothing in effect: under an
    // inactive parent it is only stored, and takes effect when the parent becomes active.
    bool was = activeInHierarchy();
    activeSelf_ = active;
    bool now = activeInHierarchy();
    if (was != now) propagateActive(now);
}

void GameObject::propagateActive(bool nowActive) {
    // Snapshot: hooks may add components or children.
    std::vector<Component*> comps;
    comps.reserve(components_.size());
    for (auto& c : components_) comps.push_back(c.get());
    for (auto* c : comps) {
        if (nowActive)
            world_.activate(c);
        else
            world_.deactivate(c);
    }
    auto kids = children_;
    // A child switched off by its own flag stays inactive whatever its parent does, so its subtree
    // is skipped. The second test drops children whose state a hook has meanwhile changed.
    for (auto* ch : kids)
        if (ch->activeSelf_ && ch->activeInHierarchy() == nowActive) ch->propagateActive(nowActive);
}

void GameObject::attach(std::unique_ptr<Component> c) {
    // The owner is set before the world hears of the component, since world() and the active
    // checks go through it.
    c->gameObject_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    world_.onComponentAdded(raw);
}

void GameObject::setParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    for (auto* p = newParent; p; p = p->parent_)
        if (p == this) return;  // never parent an object under its own child
    bool was = activeInHierarchy();
    // Read while the old parent is still linked, because all three walk the parent_ chain.
    Vec3 wpos = position();
    float wrot = rotation();
    Vec3 wscale = lossyScale();

    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    } else if (scene_) {
        auto& roots = scene_->roots;
        roots.erase(std::remove(roots.begin(), roots.end(), this), roots.end());
    }
    parent_ = newParent;
    // An object without a parent becomes a root of the active scene, even if it came from another
    // one.
    Scene* target = newParent ? newParent->scene_ : &const_cast<Scene&>(world_.activeScene());
    if (newParent)
        newParent->children_.push_back(this);
    else
        target->roots.push_back(this);
    // The whole subtree moves to the target scene, not just this object.
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
        auto* g = stack.back();
        stack.pop_back();
        g->scene_ = target;
        for (auto* ch : g->children_) stack.push_back(ch);
    }

    if (worldPositionStays) {
        // parent_ is already the new one here, so setPosition() converts into the new parent's
        // space.
        setPosition(wpos);
        float prot = newParent ? newParent->rotation() : 0.0f;
        // A world rotation of 30 under a parent at 90 is stored as -60.
        localRotation_ = wrot - prot;
        Vec3 ps = newParent ? newParent->lossyScale() : Vec3{1, 1, 1};
        // A world scale of 2 under a parent of scale 4 becomes 0.5. Where the parent's scale is 0
        // no division is possible, and the world scale is kept as the local one.
        localScale_ = {ps.x != 0 ? wscale.x / ps.x : wscale.x,
                       ps.y != 0 ? wscale.y / ps.y : wscale.y,
                       ps.z != 0 ? wscale.z / ps.z : wscale.z};
    }
    bool now = activeInHierarchy();
    // Comes last, so hooks find the object linked and placed under its new parent.
    if (was != now) propagateActive(now);
}

GameObject* GameObject::find(std::string_view path) const {
    const GameObject* cur = this;
    // Walks down one name per turn. Empty parts are skipped, so "a//b" equals "a/b" and an empty
    // path returns this object; among children of the same name the first wins.
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const GameObject* next = nullptr;
        for (auto* ch : cur->children_)
            if (ch->name_ == part) {
                next = ch;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<GameObject*>(cur);
}

GameObject::Affine GameObject::localMatrix() const {
    float r = localRotation_ * std::numbers::pi_v<float> / 180.0f;
    float cs = std::cos(r), sn = std::sin(r);
    // a and b say where the local x axis ends up, c and d the y axis. With a rotation of 90 and a
    // scale of (2, 1), the x axis becomes (0, 2).
    return {cs * localScale_.x, sn * localScale_.x, -sn * localScale_.y,
            cs * localScale_.y, localPosition_.x,   localPosition_.y};
}

GameObject::Affine GameObject::worldMatrix() const {
    Affine m = localMatrix();
    for (const GameObject* p = parent_; p; p = p->parent_) {
        Affine q = p->localMatrix();
        // The parent's matrix is applied after the child's, so the order of the product matters: q
        // times m, going up to the root.
        m = {q.a * m.a + q.c * m.b, q.b * m.a + q.d * m.b,          q.a * m.c + q.c * m.d,
             q.b * m.c + q.d * m.d, q.a * m.tx + q.c * m.ty + q.tx, q.b * m.tx + q.d * m.ty + q.ty};
    }
    return m;
}

Vec3 GameObject::position() const {
    if (!parent_) return localPosition_;
    return parent_->transformPoint(localPosition_);
}

void GameObject::setPosition(Vec3 world) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(world) : world;
}

float GameObject::rotation() const {
    float r = localRotation_;
    // Angles are added without wrapping: 350 under a parent at 20 reads 370.
    for (const GameObject* p = parent_; p; p = p->parent_) r += p->localRotation_;
    return r;
}

Vec3 GameObject::lossyScale() const {
    Vec3 s = localScale_;
    for (const GameObject* p = parent_; p; p = p->parent_)
        s = {s.x * p->localScale_.x, s.y * p->localScale_.y, s.z * p->localScale_.z};
    return s;
}

Vec3 GameObject::transformPoint(Vec3 local) const {
    Affine m = worldMatrix();
    // Depth stays outside the 2D matrix: the z offsets along the chain are added unscaled and only
    // the local z is scaled. Offsets of 5 and 1, a total z scale of 2 and a local z of 3 give 12.
    float z = local.z * lossyScale().z;
    Vec3 base{0, 0, 0};
    for (const GameObject* g = this; g; g = g->parent_) base.z += g->localPosition_.z;
    return {m.a * local.x + m.c * local.y + m.tx, m.b * local.x + m.d * local.y + m.ty, base.z + z};
}

Vec3 GameObject::inverseTransformPoint(Vec3 world) const {
    Affine m = worldMatrix();
    float det = m.a * m.d - m.b * m.c;
    float x = world.x - m.tx, y = world.y - m.ty;
    // A scale of 0 on x or y flattens the plane and leaves no inverse, so the local origin is
    // returned instead of dividing by almost nothing.
    if (std::fabs(det) < 1e-12f) return {0, 0, 0};
    float lx = (m.d * x - m.c * y) / det;
    float ly = (-m.b * x + m.a * y) / det;
    float baseZ = 0;
    // Undoes the z sum of transformPoint() in reverse: offsets off first, then the scale. The two
    // must change together, or setPosition() and position() would disagree.
    for (const GameObject* g = this; g; g = g->parent_) baseZ += g->localPosition_.z;
    float sz = lossyScale().z;
    return {lx, ly, sz != 0 ? (world.z - baseZ) / sz : 0};
}

}  // namespace platform
