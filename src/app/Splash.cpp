/*
 * Shows the app version and keeps the device awake from the splash on.
 */
#include "app/Splash.h"

#include "app/GameManager.h"
#include "platform/World.h"

void Splash::Start() {
    if (textVersion) textVersion->text = "VERSION - " + world().device().appVersion();
    world().device().setNeverSleep(true);
    world().device().setTargetFrameRate(50);
}
