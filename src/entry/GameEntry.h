#pragma once
// What the program's main needs from the game.
#include <string>

namespace platform {
class World;
namespace record {
class Tape;
}
}  // namespace platform

namespace game {

struct GameOptions {
    bool bot = false;                        // a bot plays instead of the player
    int botLevels = 0;                       // levels the bot plays before the program ends
    std::string notificationTag;             // launched from a tapped notification with this tag
    platform::record::Tape* tape = nullptr;  // recording or replaying the run
};

// Registers the game's scenes and components with the world and loads the first scene.
void Start(platform::World& world, const GameOptions& options);

// Called after every frame. Returns false when the game wants the program to end (the bot has
// played its levels); the game has then printed its closing line.
bool AfterFrame(platform::World& world);

// Exit status for main once AfterFrame returned false (0 = success).
int ExitCode();

}  // namespace game
