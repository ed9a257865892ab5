#pragma once
namespace platform {
class World;
}
namespace game {
// Number of the last level that exists.
extern int kMaxLevel;
// The first scene: the long-lived app and service objects and the splash screen.
void BuildFirstScene(platform::World& world);
}  // namespace game
