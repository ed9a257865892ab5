#pragma once
// The win confetti: the bits burst out of the success check to their places in the level's
// confetti area, then drift gently for as long as the win shows.
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

class ConfettiBurst : public platform::Component {
  public:
    std::vector<platform::Ref<platform::GameObject>> bits;
    float burstTime = 0.35f;

    void OnEnable() override;
    void Update() override;

  private:
    struct Flight {
        platform::Vec2 from, to;
        float phase;
    };
    std::vector<Flight> flights_;
    float elapsed_ = 0;
};
