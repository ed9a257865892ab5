#pragma once
// Components attach to game objects; behaviours are components with lifecycle hooks.
//
// Hook order for one object: Awake (when first active) -> OnEnable -> Start (before its first
// Update, after every Awake of the scene load or instantiation that created it) -> per frame
// FixedUpdate / OnTriggerEnter2D / Update -> OnDisable -> OnDestroy.
#include <functional>
#include <string>

#include "platform/Coroutine.h"
#include "platform/GameObject.h"
#include "platform/Object.h"

namespace platform {

class Collider2D;
class World;

class Component : public Object {
  public:
    Component() = default;
    ~Component() override = default;

    GameObject* gameObject() const { return gameObject_; }
    World& world() const { return gameObject_->world(); }
    template <class T>
    T* GetComponent() const {
        return gameObject_->GetComponent<T>();
    }

    // A disabled component gets no Update and is not drawn; Awake/OnEnable follow the flag.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }

    // Delayed calls live as long as this component: they survive deactivation and end when it
    // is destroyed. The name is what CancelInvoke/IsInvoking match.
    void Invoke(std::string name, float delaySeconds, std::function<void()> fn);
    void InvokeRepeating(std::string name, float delaySeconds, float repeatSeconds,
                         std::function<void()> fn);
    void CancelInvoke(const std::string& name);
    void CancelInvoke();
    bool IsInvoking(const std::string& name) const;

    // Runs the sequence at once up to its first wait. It stops when this object becomes
    // inactive or is destroyed.
    void StartCoroutine(Co co);
    void StopAllCoroutines();

    // Lifecycle hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}
    virtual void OnMouseDown() {}
    virtual void OnMouseDrag() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

  private:
    friend class GameObject;
    friend class World;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    uint64_t order_ = 0;          // creation order, for stable update order
};

// Unity's name for a scripted component.
using MonoBehaviour = Component;

}  // namespace platform
