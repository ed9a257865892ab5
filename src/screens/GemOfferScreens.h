#pragma once
// The free-gem popup with its seven offers, the controls that lead to it (the gem counter, the
// pen shop's video button) and the settings screen's link to the maker's page.
namespace platform {
class GameObject;
}
class GamePlayManager;

void BuildGemOfferScreens(platform::GameObject* canvas, GamePlayManager& m);
