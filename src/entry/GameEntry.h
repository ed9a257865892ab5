#pragma once
// What the program's main needs from the game.
#include <string>

namespace platform {
class AdMediation;
class World;
namespace desktop {
class HouseAds;
}
namespace record {
class Tape;
}
class Analytics;
class RemoteConfig;
class SocialSdk;
class NotificationPlugin;
}  // namespace platform

namespace game {

struct GameOptions {
    bool bot = false;                        // a bot plays instead of the player
    int botLevels = 0;                       // levels the bot plays before the program ends
    std::string notificationTag;             // launched from a tapped notification with this tag
    bool sceneLevels = false;                // open the scene-level chain once the game is up
    platform::record::Tape* tape = nullptr;  // recording or replaying the run
    // The ad SDK the game talks to (a wrapper of the house network, for example); when none,
    // the house network itself.
    platform::AdMediation* ads = nullptr;
    // The house network, drawn over the game when set; no ads at all when both are none.
    platform::desktop::HouseAds* houseAds = nullptr;
    // The services; each may be none (the game then runs as on a device without it).
    platform::Analytics* analytics = nullptr;
    platform::RemoteConfig* remoteConfig = nullptr;
    platform::SocialSdk* social = nullptr;
    platform::NotificationPlugin* notifications = nullptr;
};

// Exit status when required content is broken.
inline constexpr int kExitBrokenContent = 2;

// Loads what every play needs (the waypoint, stroke and flying-gem templates, the pen
// catalogue) before anything is shown. Returns an empty text when it is sound, else one line
// naming the file, the field and the problem. Registers the game's components.
std::string CheckRequiredContent(platform::World& world);

// The save file may be there but closed to this user: that is reported (one line, the file
// kept as it is) instead of being taken for a damaged file. Empty when the load may go on.
std::string CheckProfileAccess(platform::World& world);

// Registers the game's scenes and components with the world and loads the first scene.
void Start(platform::World& world, const GameOptions& options);

// Called after every frame. Returns false when the game wants the program to end (the bot has
// played its levels); the game has then printed its closing line.
bool AfterFrame(platform::World& world);

// Exit status for main once the run has ended, by AfterFrame, --frames, a quit or a signal
// (0 = success). A bot that had not finished what it was asked prints its summary here and
// the run fails.
int ExitCode();

}  // namespace game
