/*
 * Gives each request to BasicDevice first and then acts on the desktop: a headless run logs a URL
 * instead of opening it, while a toast reaches the overlay in both modes, stamped with the clock's
 * current time.
 */
#include "platform/sdl/SdlDevice.h"

#include <SDL.h>

#include "platform/Log.h"

namespace platform::sdl {

void SdlDevice::OpenURL(const std::string& url) {
    BasicDevice::OpenURL(url);
    if (headless_) {
        Log::write("OpenURL " + url);
        return;
    }
    if (SDL_OpenURL(url.c_str()) != 0)
        Log::write("OpenURL failed: " + url + " (" + SDL_GetError() + ")");
}

void SdlDevice::setNeverSleep(bool on) {
    BasicDevice::setNeverSleep(on);
    if (on)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

void SdlDevice::showToast(const std::string& message) {
    BasicDevice::showToast(message);
    if (headless_) Log::write("Toast " + message);  // nobody sees it: bots and CI read the log
    toast_.show(message, clock_.now());
}

}  // namespace platform::sdl
