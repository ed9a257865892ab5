#pragma once
// The scene-level chain: a loader scene, one scene per level (its build index is its number)
// and a closing scene, each built around a template "SceneLevels/Level<n>".
#include <string>

namespace platform {
class World;
}

namespace scenelevels {

inline constexpr const char* kLoaderScene = "SceneLevels";
inline constexpr const char* kDoneScene = "SceneLevelsDone";
// Scene names of the chain, in build order after the first scene.
std::string LevelSceneName(int n);

// How many level templates the content holds (SceneLevels/Level1 .. LevelN, no gaps).
int CountLevels(platform::World& world);

void BuildLevelScene(platform::World& world, int n);
void BuildDoneScene(platform::World& world);
void BuildLoaderScene(platform::World& world);

}  // namespace scenelevels
