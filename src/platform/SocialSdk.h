#pragma once
// The social SDK: initialisation and app activation announcements.
#include <functional>

namespace platform {

class SocialSdk {
  public:
    virtual ~SocialSdk() = default;
    virtual bool isInitialized() const = 0;
    // `done` runs on the main thread once the SDK is up.
    virtual void init(std::function<void()> done) = 0;
    virtual void activateApp() = 0;
};

}  // namespace platform
