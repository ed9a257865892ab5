#pragma once
namespace platform {
class World;
}
// Builds the scene "GamePlay": the level area, the stroke, the controls and every popup.
void BuildGamePlayScene(platform::World& world);
