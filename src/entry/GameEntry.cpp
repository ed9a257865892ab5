#include "entry/GameEntry.h"

#include <cstdio>
#include <memory>

#include "app/UserDataManager.h"
#include "entry/Bot.h"
#include "entry/FirstScene.h"
#include "entry/GameComponents.h"
#include "platform/World.h"
#include "platform/record/Taped.h"
#include "screens/GamePlayScene.h"

namespace game {

namespace {
// The run's bot and exit status belong to the world the game runs in.
struct RunState {
    std::unique_ptr<Bot> bot;
    std::unique_ptr<platform::record::TapedInput> botInput;  // the bot's input on the tape
    int exitCode = 0;
};
RunState& run() {
    return platform::World::current().context<RunState>();
}
}  // namespace

void Start(platform::World& world, const GameOptions& options) {
    RegisterComponents();
    world.RegisterScene("Splash", BuildFirstScene);
    world.RegisterScene("GamePlay", BuildGamePlayScene);
    RunState& state = world.context<RunState>();
    // The bot's shortcuts into the level flow are on the tape with its input, so a replay
    // plays them without a bot.
    if (options.tape)
        options.tape->listen<std::string, int>(
            "bot.action", std::function<void(std::string, int)>(
                              [](std::string action, int level) { Bot::Perform(action, level); }));
    if (options.bot) {
        state.bot = std::make_unique<Bot>(world, options.botLevels > 0 ? options.botLevels : 1);
        world.setInputSource(state.bot.get());
        if (auto* tape = options.tape) {
            state.bot->onAction = [tape](const std::string& action, int level) {
                tape->event("bot.action", action, level);
            };
            state.botInput = std::make_unique<platform::record::TapedInput>(*tape, state.bot.get());
            world.setInputSource(state.botInput.get());
        }
    }
    world.LoadSceneNow("Splash");
}

bool AfterFrame(platform::World& world) {
    if (world.device().quitRequested()) return false;
    RunState& state = world.context<RunState>();
    if (state.bot && state.bot->finished()) {
        std::printf("%s\n", state.bot->summary().c_str());
        std::fflush(stdout);
        state.exitCode = state.bot->won() == state.bot->levels() ? 0 : 1;
        return false;
    }
    return true;
}

int ExitCode() {
    return run().exitCode;
}

}  // namespace game
