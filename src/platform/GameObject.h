#pragma once
// Scene objects: name, tag, layer, active flags, hierarchy, 2D transform and components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"

namespace platform {

class Component;
class World;
class Scene;

class GameObject final : public Object {
  public:
    static constexpr int kUILayer = 5;

    GameObject(World& world, std::string name);
    ~GameObject() override;

    World& world() const { return world_; }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    std::string tag = "Untagged";
    int layer = 0;

    // Active flags. Turning an object on runs Awake (first time) and OnEnable of its components
    // and of every child that becomes active in the hierarchy; turning it off runs OnDisable and
    // stops their coroutines. Delayed calls keep running.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    // Hierarchy.
    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    // worldPositionStays keeps the world position (Unity's default); false keeps the local one.
    void setParent(GameObject* newParent, bool worldPositionStays = true);
    // Child by slash-separated path of names ("walls/left"); nullptr when absent.
    GameObject* find(std::string_view path) const;
    Scene* scene() const { return scene_; }

    // Transform: rotation is about z in degrees, counter-clockwise.
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) { localPosition_ = p; }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) { localScale_ = s; }
    float localRotation() const { return localRotation_; }
    void setLocalRotation(float degrees) { localRotation_ = degrees; }
    Vec3 position() const;
    void setPosition(Vec3 world);
    float rotation() const;
    Vec3 lossyScale() const;
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;

    // Components.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto* ch : children_)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto* ch : children_) ch->GetComponentsInChildren<T>(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Marked by World::Destroy; deleted at the end of the frame.
    bool destroyRequested() const { return destroyRequested_; }

  private:
    friend class World;
    friend class Scene;
    void attach(std::unique_ptr<Component> c);
    void propagateActive(bool nowActive);
    struct Affine {
        float a, b, c, d, tx, ty;  // x' = a x + c y + tx ; y' = b x + d y + ty
    };
    Affine localMatrix() const;
    Affine worldMatrix() const;

    World& world_;
    std::string name_;
    bool activeSelf_ = true;
    bool destroyRequested_ = false;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    Scene* scene_ = nullptr;
    Vec3 localPosition_{};
    Vec3 localScale_{1, 1, 1};
    float localRotation_ = 0;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace platform
