#include "entry/GameEntry.h"

#include <cstdio>
#include <memory>

#include "ads/AdsManager.h"
#include "app/UserDataManager.h"
#include "base/GlobalConstants.h"
#include "entry/Bot.h"
#include "entry/FirstScene.h"
#include "entry/GameComponents.h"
#include "level/LevelManager.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/desktop/HouseAdsView.h"
#include "platform/physics/Collider2D.h"
#include "platform/record/Taped.h"
#include "platform/render/Renderers.h"
#include "save/FileStore.h"
#include "save/SaveErrors.h"
#include "screens/GamePlayScene.h"
#include "screens/SceneLevelScenes.h"
#include "services/FacebookEventManager.h"
#include "services/Notifications.h"
#include "services/RemoteConfigControl.h"
#include "services/TrackerController.h"

namespace game {

namespace {
// The run's bot and exit status belong to the world the game runs in.
struct RunState {
    std::unique_ptr<Bot> bot;
    std::unique_ptr<platform::record::TapedInput> botInput;  // the bot's input on the tape
    int exitCode = 0;
    bool stoppedEarly = false;
    bool openSceneLevels = false;  // --scene-levels: once the start-up reaches the play scene
};
RunState& run() {
    return platform::World::current().context<RunState>();
}
}  // namespace

std::string CheckRequiredContent(platform::World& world) {
    RegisterComponents();
    platform::Resources& res = world.resources();
    // Copies go under a switched-off holder: their objects are built and their fields read,
    // but no behaviour wakes, and the holder goes at the end of the frame.
    platform::GameObject* holder = world.CreateGameObject("requiredContentCheck");
    holder->SetActive(false);
    std::string problem;
    try {
        LoadPens(res);
        struct Need {
            const char* path;
            bool (*ok)(platform::GameObject&);
            const char* what;
        };
        const Need needs[] = {
            {"Prefabs/Point",
             [](platform::GameObject& go) {
                 return go.GetComponent<Point>() && go.GetComponent<platform::CircleCollider2D>();
             },
             "a waypoint needs Point and CircleCollider2D"},
            {"Prefabs/Line",
             [](platform::GameObject& go) {
                 return go.GetComponent<platform::LineRenderer>() &&
                        go.GetComponent<platform::EdgeCollider2D>();
             },
             "the stroke needs LineRenderer and EdgeCollider2D"},
            {"Prefabs/GemFly", [](platform::GameObject&) { return true; }, ""},
        };
        for (const Need& n : needs) {
            platform::PrefabRef prefab = res.LoadPrefab(n.path);
            platform::GameObject* copy = world.Instantiate(*prefab, holder);
            if (!n.ok(*copy)) throw platform::ContentError(prefab->file, "components", n.what);
        }
    } catch (const std::exception& e) {
        problem = e.what();
    }
    world.Destroy(holder);
    return problem;
}

std::string CheckProfileAccess(platform::World& world) {
    const std::string file =
        world.device().persistentDataPath().string() + GlobalConstants::UserDataSaveFile;
    try {
        save::CheckReadable(file);
    } catch (const save::PermissionError& e) {
        return std::string("cannot read the save file: ") + e.what() + " (it is kept as it is)";
    }
    return {};
}

void Start(platform::World& world, const GameOptions& options) {
    RegisterComponents();
    // Build order matters: a scene level's number is its build index, so the chain follows the
    // first scene directly; the scenes opened by name come after it.
    world.RegisterScene("Splash", BuildFirstScene);
    int sceneLevels = scenelevels::CountLevels(world);
    for (int n = 1; n <= sceneLevels; ++n)
        world.RegisterScene(scenelevels::LevelSceneName(n),
                            [n](platform::World& w) { scenelevels::BuildLevelScene(w, n); });
    world.RegisterScene(scenelevels::kDoneScene, scenelevels::BuildDoneScene);
    world.RegisterScene("GamePlay", BuildGamePlayScene);
    world.RegisterScene(scenelevels::kLoaderScene, scenelevels::BuildLoaderScene);
    TrackerController::analytics = options.analytics;
    RemoteConfigControl::service = options.remoteConfig;
    FacebookEventManager::sdk = options.social;
    MyNotification::plugin = options.notifications;
    // The start-of-app interstitial goes through the ad layer; its action runs on every path.
    RemoteConfigControl::showStartAds = [](std::function<void()> done,
                                           const std::string& placement) {
        if (AdsManager::instance)
            AdsManager::instance->ShowAdUnit_StartAds(std::move(done), placement);
        else
            done();
    };
    RunState& state = world.context<RunState>();
    state.openSceneLevels = options.sceneLevels;
    // The bot's shortcuts into the level flow are on the tape with its input, so a replay
    // plays them without a bot.
    if (options.tape)
        options.tape->listen<std::string, int>(
            "bot.action", std::function<void(std::string, int)>(
                              [](std::string action, int level) { Bot::Perform(action, level); }));
    if (options.bot) {
        state.bot = std::make_unique<Bot>(world, options.botLevels > 0 ? options.botLevels : 1,
                                          options.sceneLevels);
        world.setInputSource(state.bot.get());
        if (auto* tape = options.tape) {
            state.bot->onAction = [tape](const std::string& action, int level) {
                tape->event("bot.action", action, level);
            };
            state.botInput = std::make_unique<platform::record::TapedInput>(*tape, state.bot.get());
            world.setInputSource(state.botInput.get());
        }
    }
    // Set before the first scene's controller starts the SDK in its first frame.
    AdsManager::sdk = options.ads ? options.ads : options.houseAds;
    world.LoadSceneNow("Splash");
    if (options.houseAds) platform::desktop::InstallHouseAdsView(world, *options.houseAds);
}

bool AfterFrame(platform::World& world) {
    if (world.device().quitRequested()) return false;
    RunState& state = world.context<RunState>();
    if (state.openSceneLevels && world.activeScene().name == "GamePlay") {
        state.openSceneLevels = false;
        world.LoadScene(scenelevels::kLoaderScene);
    }
    if (state.bot && state.bot->finished()) {
        std::printf("%s\n", state.bot->summary().c_str());
        std::fflush(stdout);
        state.exitCode = state.bot->won() == state.bot->levels() ? 0 : 1;
        return false;
    }
    return true;
}

int ExitCode() {
    RunState& state = run();
    if (state.bot && !state.bot->finished() && !state.stoppedEarly) {
        // Stopped before it played what it was asked (--frames, a signal, a quit).
        state.stoppedEarly = true;
        std::printf("%s\n", state.bot->summary().c_str());
        std::fflush(stdout);
        state.exitCode = 1;
    }
    return state.exitCode;
}

}  // namespace game
