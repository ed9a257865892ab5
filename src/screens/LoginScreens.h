#pragma once
class GamePlayManager;
namespace platform {
class GameObject;
}
// The daily login ladder, the gift box and the play screen's gift control.
void BuildLoginScreens(platform::GameObject* canvas, GamePlayManager& m);
