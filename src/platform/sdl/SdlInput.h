#pragma once
// Turns SDL events into input frames: the left mouse button and the first touch finger both
// drive the one pointer (in window points), Escape and the Android back key are the back key,
// P is the debug key; closing the window quits and losing focus pauses.
#include <SDL.h>

#include <functional>

#include "platform/Input.h"

namespace platform::sdl {

class SdlInput final : public InputSource {
  public:
    // Window size in points, used to place touch fingers (SDL gives them in 0..1).
    Vec2 windowSize{540, 960};
    // Gets every event that is not input (window resizes and the like).
    std::function<void(const SDL_Event&)> onOtherEvent;

    void poll(InputFrame& out) override;
    // One event into the frame being built (poll calls this for each queued event).
    void translate(const SDL_Event& e, InputFrame& out);

  private:
    enum class Owner { None, Mouse, Finger };
    Owner owner_ = Owner::None;
    SDL_FingerID finger_ = 0;
};

}  // namespace platform::sdl
