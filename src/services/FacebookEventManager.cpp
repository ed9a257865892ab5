/*
 * Start and resume share one path, which initializes the SDK first when needed and reports the
 * activation from its callback.
 */
#include "services/FacebookEventManager.h"

void FacebookEventManager::Start() {
    Activate();
}

void FacebookEventManager::OnApplicationPause(bool paused) {
    if (!paused) Activate();
}

void FacebookEventManager::Activate() {
    platform::SocialSdk* s = sdk;
    if (!s) return;
    if (s->isInitialized()) {
        s->activateApp();
        return;
    }
    s->init([s] { s->activateApp(); });
}
