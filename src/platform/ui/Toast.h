#pragma once
// The toast: a short message over everything, near the bottom, that fades after about two
// seconds. The device shows it; the renderer draws it from `view`.
#include <optional>
#include <string>

namespace platform {

class ToastOverlay {
  public:
    static constexpr double kHoldSeconds = 2.0;
    static constexpr double kFadeSeconds = 0.35;

    // A new message replaces the one on screen and starts its own two seconds.
    void show(std::string message, double now) {
        message_ = std::move(message);
        shownAt_ = now;
        visible_ = true;
    }

    struct View {
        const std::string& message;
        float opacity;  // 1 while held, then down to 0
    };
    std::optional<View> view(double now) const {
        if (!visible_) return std::nullopt;
        double age = now - shownAt_;
        if (age < 0) age = 0;
        if (age >= kHoldSeconds + kFadeSeconds) return std::nullopt;
        float opacity = age <= kHoldSeconds
                            ? 1.0f
                            : static_cast<float>(1.0 - (age - kHoldSeconds) / kFadeSeconds);
        return View{message_, opacity};
    }

  private:
    std::string message_;
    double shownAt_ = 0;
    bool visible_ = false;
};

}  // namespace platform
