#pragma once
// One-per-game scene objects, found on first use.
//
// Instance: the stored instance while its object lives; otherwise the first active one in the
// loaded scenes; otherwise a new object "<Class> (Singleton)" that survives scene loads.
#include <string>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/World.h"

template <class T>
class Singleton : public platform::Component {
  public:
    static T* Instance() {
        if (T* t = stored().get()) return t;
        auto& world = platform::World::current();
        stored() = world.FindObjectOfType<T>();
        if (T* t = stored().get()) return t;
        auto* go = world.CreateGameObject(className() + " (Singleton)");
        stored() = go->AddComponent<T>();
        world.DontDestroyOnLoad(go);
        return stored().get();
    }
    // The stored instance, without searching or creating (nullptr when none).
    static T* Existing() { return stored().get(); }

  protected:
    // Makes this object the stored instance while none is stored (called as it wakes), so
    // Existing() finds it before anyone asked for Instance().
    void ClaimInstance() {
        if (!stored()) stored() = static_cast<T*>(this);
    }

  private:
    // Kept by the world, so a new world starts without the last one's instance.
    struct Slot {
        platform::Ref<T> ref;
    };
    static platform::Ref<T>& stored() { return platform::World::current().context<Slot>().ref; }
    static std::string className() {
        std::string n = T::kClassName;
        return n;
    }
};
