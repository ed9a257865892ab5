#pragma once
// The part of a frame the desktop and the browser programs share: the window's size to the
// device and the input, one world tick, then the draw (the caller presents).
namespace platform {
class World;
class Clock;
}  // namespace platform

namespace platform::sdl {

class SdlFrontEnd;
class SdlDevice;
class SdlInput;
class SdlRenderer;

struct FrameParts {
    SdlFrontEnd& frontEnd;
    SdlDevice& device;
    SdlInput& input;
    World& world;
    SdlRenderer& renderer;
    Clock& clock;
};

// A frame that ends by building a scene is not drawn (World::sceneAwaitsFirstFrame): the new
// scene shows once its first frame ran, never half set up. True when the frame was drawn (the
// caller presents only then).
bool TickAndDraw(const FrameParts& parts);
// The draw alone (again), for a screenshot after the loop.
void Draw(const FrameParts& parts);

}  // namespace platform::sdl
