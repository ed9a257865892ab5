#pragma once
// The social SDK on the desktop: no network, it logs its initialisation and each activation.
#include "platform/SocialSdk.h"

namespace platform::desktop {

class DesktopSocialSdk final : public SocialSdk {
  public:
    bool isInitialized() const override { return initialized_; }
    void init(std::function<void()> done) override;
    void activateApp() override;
    int activations() const { return activations_; }

  private:
    bool initialized_ = false;
    int activations_ = 0;
};

}  // namespace platform::desktop
