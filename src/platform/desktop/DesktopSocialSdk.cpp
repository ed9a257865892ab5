/*
 * Keeps an initialised flag and an activation count in memory, logging each call; init runs its
 * callback, if given, before returning.
 */
#include "platform/desktop/DesktopSocialSdk.h"

#include <string>

#include "platform/Log.h"

namespace platform::desktop {

void DesktopSocialSdk::init(std::function<void()> done) {
    initialized_ = true;
    Log::write("social: initialized");
    if (done) done();
}

void DesktopSocialSdk::activateApp() {
    ++activations_;
    Log::write("social: app activated (" + std::to_string(activations_) + ")");
}

}  // namespace platform::desktop
