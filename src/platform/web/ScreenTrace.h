#pragma once
// A line on the log whenever the set of texts on screen changes ("Screen: LEVEL 2 | 10 | ..."),
// in draw order. The browser has no other window into the game for a test or a person at the
// developer tools; the line shows which screen is up, the level label and the gem count.
#include <string>

namespace platform {
class World;
}

namespace platform::web {

class ScreenTrace {
  public:
    // Logs the texts if they differ from the last logged ones.
    void update(const World& world);
    const std::string& last() const { return last_; }

  private:
    std::string last_;
};

}  // namespace platform::web
