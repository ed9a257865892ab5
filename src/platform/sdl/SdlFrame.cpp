/*
 * Runs one frame in order: the current window size goes to the device and the input before the
 * tick, so the tick does not work with last frame's size, and the renderer draws afterwards.
 */
#include "platform/sdl/SdlFrame.h"

#include "platform/World.h"
#include "platform/sdl/SdlDevice.h"
#include "platform/sdl/SdlFrontEnd.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlRenderer.h"

namespace platform::sdl {

bool TickAndDraw(const FrameParts& p) {
    p.device.screen = p.frontEnd.windowSize();
    p.input.windowSize = p.device.screen;
    p.world.Tick();
    if (p.world.sceneAwaitsFirstFrame()) return false;
    Draw(p);
    return true;
}

void Draw(const FrameParts& p) {
    // Read again for each draw, as the ratio can change when the window moves to another display.
    p.renderer.setPixelScale(p.frontEnd.pixelScale());
    p.renderer.render(p.world, &p.device.toast(), p.clock.now());
}

}  // namespace platform::sdl
