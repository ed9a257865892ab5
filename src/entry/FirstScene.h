#pragma once
#include <cstddef>
#include <vector>

#include "base/BasePen.h"

namespace platform {
class Resources;
class World;
}  // namespace platform
namespace game {
inline constexpr std::size_t kMaxPens = 1000;
// The pen catalogue, pens/pens.json. Throws ContentError naming the field for anything the
// shop or the stroke could not use (the catalogue needs at least one pen).
std::vector<BasePen> LoadPens(platform::Resources& resources);
// Number of the last level that exists.
extern int kMaxLevel;
// The first scene: the long-lived app and service objects and the splash screen.
void BuildFirstScene(platform::World& world);
}  // namespace game
