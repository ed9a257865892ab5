#pragma once
#include "platform/Component.h"
#include "platform/ui/UI.h"

// The splash screen's version label.
class Splash : public platform::Component {
  public:
    platform::Ref<platform::Text> textVersion;
    void Start() override;
};
