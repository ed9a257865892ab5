#pragma once
// Game time, real time and the injectable clock.
#include <chrono>

namespace platform {

// Source of real time in seconds. Tests use ManualClock to step time exactly.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual double now() = 0;
};

class SteadyClock final : public Clock {
  public:
    double now() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

class ManualClock final : public Clock {
  public:
    double now() override { return t_; }
    void advance(double seconds) { t_ += seconds; }

  private:
    double t_ = 0;
};

struct Time {
    static constexpr float kFixedDeltaTime = 0.02f;
    static constexpr float kMaximumDeltaTime = 0.1f;  // a stall never jumps game time further

    float time = 0;       // scaled seconds since start
    float deltaTime = 0;  // scaled seconds of this frame
    float unscaledDeltaTime = 0;
    float realtimeSinceStartup = 0;  // real seconds since start
    float timeScale = 1;
    int frameCount = 0;
};

}  // namespace platform
