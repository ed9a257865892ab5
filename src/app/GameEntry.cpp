/*
 * Sets the game up in a world and tells the host loop when to stop. Start registers both scenes
 * before it loads Splash, AfterFrame returns false once the run should end, and ExitCode reports
 * the result that AfterFrame stored.
 */
#include "app/GameEntry.h"

#include <cstdio>
#include <memory>

#include "app/Bot.h"
#include "app/FirstScene.h"
#include "app/GameComponents.h"
#include "app/UserDataManager.h"
#include "platform/World.h"
#include "screens/GamePlayScene.h"

namespace game {

namespace {
std::unique_ptr<Bot> g_bot;
int g_exit = 0;
}  // namespace

void Start(platform::World& world, const GameOptions& options) {
    RegisterComponents();
    UserDataManager::Reset();
    world.RegisterScene("Splash", BuildFirstScene);
    world.RegisterScene("GamePlay", BuildGamePlayScene);
    g_bot.reset();
    g_exit = 0;
    if (options.bot) {
        g_bot = std::make_unique<Bot>(world, options.botLevels > 0 ? options.botLevels : 1);
        world.setInputSource(g_bot.get());
    }
    world.LoadSceneNow("Splash");
}

bool AfterFrame(platform::World& world) {
    if (world.device().quitRequested()) return false;
    if (g_bot && g_bot->finished()) {
        std::printf("%s\n", g_bot->summary().c_str());
        std::fflush(stdout);
        // Giving up even one level fails the run: 4 won out of 5 sets exit code 1.
        g_exit = g_bot->won() == g_bot->levels() ? 0 : 1;
        return false;
    }
    return true;
}

int ExitCode() {
    return g_exit;
}

}  // namespace game
