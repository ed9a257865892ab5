#pragma once
#include "platform/Component.h"
#include "platform/ui/UI.h"

// The splash screen's version label.
class Splash : public platform::Component {
  public:
    platform::Ref<platform::Text> textVersion;
    void Start() override;
};

// Leads from the first scene into play once its objects are up. The remote settings fetch
// takes over this step when the services arrive.
class StartupRoad : public platform::Component {
  public:
    void Update() override;

  private:
    bool done_ = false;
};
