#pragma once
// What the level rules ask of the play scene's hub. The hub (GamePlayManager, with the screens
// above this folder) registers itself here, so the rules report up without including it.
#include "platform/Object.h"
#include "platform/Resources.h"

namespace platform {
class Component;
}

class LevelHost {
  public:
    virtual ~LevelHost() = default;

    // True while a tutorial owns the pointer: the stroke ignores it.
    virtual bool StrokeBlocked() const = 0;
    // The hidden waypoint made at every marked position of a template.
    virtual const platform::PrefabRef& HintTemplate() const = 0;
    virtual bool CheckShowTutorial() = 0;
    virtual void WinLevel(float timeDelay) = 0;

    // The live hub of the current world, or nullptr when none is up (a level on its own).
    static LevelHost* Current();
    // Called by the hub as it wakes; the registration ends with the hub's object.
    static void Register(platform::Component* hub, LevelHost* host);
};
