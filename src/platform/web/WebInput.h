#pragma once
// Input in the browser: SDL's mouse, touch and keys (Escape is the back key), plus the
// browser's own back button, which is caught so it does not leave the page and counts as the
// back key.
#include "platform/sdl/SdlInput.h"

namespace platform::web {

class WebInput final : public InputSource {
  public:
    WebInput();
    void poll(InputFrame& out) override;
    sdl::SdlInput& sdl() { return sdl_; }

  private:
    sdl::SdlInput sdl_;
};

}  // namespace platform::web
