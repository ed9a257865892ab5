#pragma once
// The desktop as the game's device: the window's size, the desktop's URL opener, the screen
// saver as never-sleep, vibration logged, toasts drawn as an overlay.
#include "platform/Device.h"
#include "platform/Time.h"
#include "platform/ui/Toast.h"

namespace platform::sdl {

class SdlDevice final : public BasicDevice {
  public:
    // `clock` times the toast; `headless` keeps URLs from opening a browser.
    SdlDevice(Clock& clock, bool headless) : clock_(clock), headless_(headless) {}

    void OpenURL(const std::string& url) override;
    void setNeverSleep(bool on) override;
    void showToast(const std::string& message) override;

    const ToastOverlay& toast() const { return toast_; }

  private:
    Clock& clock_;
    bool headless_;
    ToastOverlay toast_;
};

}  // namespace platform::sdl
