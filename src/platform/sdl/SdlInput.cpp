/*
 * Drains SDL's event queue into one InputFrame, where pointer events are appended in order and the
 * other inputs set flags that this code does not clear. Mouse and touch share a single pointer
 * through owner_: whichever presses first holds it until its own release, and presses from the
 * other are dropped meanwhile.
 */
#include "platform/sdl/SdlInput.h"

namespace platform::sdl {

void SdlInput::poll(InputFrame& out) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) translate(e, out);
}

void SdlInput::translate(const SDL_Event& e, InputFrame& out) {
    using Kind = InputFrame::Pointer::Kind;
    auto pointer = [&](Kind k, float x, float y) { out.pointer.push_back({k, {x, y}}); };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // Touches arrive as finger events; SDL's mouse copies of them are dropped.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            // A click while a finger holds the pointer is ignored, so each Down is followed by its
            // own Up before the next Down.
            if (owner_ != Owner::None) break;
            owner_ = Owner::Mouse;
            pointer(Kind::Down, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || owner_ != Owner::Mouse) break;
            pointer(Kind::Move, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            // A release counts only from the holder; the button going up after an ignored press
            // must not end a finger's drag.
            if (owner_ != Owner::Mouse) break;
            owner_ = Owner::None;
            pointer(Kind::Up, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            break;
        case SDL_FINGERDOWN:
            if (owner_ != Owner::None) break;  // a second finger does not take the pointer
            owner_ = Owner::Finger;
            finger_ = e.tfinger.fingerId;
            // Finger positions come as fractions of the window: x 0.5 in a 540 point wide window
            // gives 270, the same units as the mouse. windowSize must therefore be kept current.
            pointer(Kind::Down, e.tfinger.x * windowSize.x, e.tfinger.y * windowSize.y);
            break;
        case SDL_FINGERMOTION:
            // Only the finger that went down first moves the pointer; the others are told apart by
            // their id.
            if (owner_ != Owner::Finger || e.tfinger.fingerId != finger_) break;
            pointer(Kind::Move, e.tfinger.x * windowSize.x, e.tfinger.y * windowSize.y);
            break;
        case SDL_FINGERUP:
            if (owner_ != Owner::Finger || e.tfinger.fingerId != finger_) break;
            owner_ = Owner::None;
            pointer(Kind::Up, e.tfinger.x * windowSize.x, e.tfinger.y * windowSize.y);
            break;
        case SDL_KEYDOWN:
            // A held key sends repeats, which would otherwise count as further presses.
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
                out.backKey = true;
            if (e.key.keysym.sym == SDLK_p) out.debugKey = true;
            break;
        case SDL_QUIT:
            out.quit = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            out.pause = true;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            out.resume = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                out.pause = true;
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                out.resume = true;
            }
            // Focus changes are passed on as well, after setting their flag, along with resizes
            // and other window events.
            if (onOtherEvent) onOtherEvent(e);
            break;
        default:
            if (onOtherEvent) onOtherEvent(e);
            break;
    }
}

}  // namespace platform::sdl
