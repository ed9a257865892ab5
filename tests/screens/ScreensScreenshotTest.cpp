// The game's screens drawn offscreen must match the checked-in pictures (looked at by a
// person when they were made). QUILLORA_UPDATE_REFERENCE=1 writes them again.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "ReferencePicture.h"
#include "RenderHarness.h"
#include "entry/Bot.h"
#include "entry/GameEntry.h"
#include "level/LevelManager.h"
#include "screens/GamePlayManager.h"

namespace {

const std::filesystem::path kReferenceDir = QUILLORA_SCREENS_REFERENCE_DIR;

struct Screen {
    const char* name;
    // Drives the game to the screen; returns when it is there.
    std::function<void(render_test::Harness&)> reach;
};

void runUntil(render_test::Harness& h, const std::function<bool()>& done, int maxFrames = 3000) {
    for (int i = 0; i < maxFrames && !done(); ++i) h.frame();
    ASSERT_TRUE(done()) << "the screen was not reached";
}

const Screen kScreens[] = {
    {"level1-tutorial",
     [](render_test::Harness& h) {
         runUntil(h, [] { return GamePlayManager::Existing() && LevelManager::Current(); });
         h.frames(40);  // the free hint and the tutorial hand are out
     }},
    {"level1-won",
     [](render_test::Harness& h) {
         Bot bot(*h.world, 1);
         h.world->setInputSource(&bot);
         runUntil(h, [] {
             LevelManager* lm = GamePlayManager::Existing() ? LevelManager::Current() : nullptr;
             return lm && lm->isWin;
         });
         h.world->setInputSource(nullptr);
         h.frames(40);  // the Next button is out
     }},
    {"level-list",
     [](render_test::Harness& h) {
         runUntil(h, [] { return GamePlayManager::Existing() && LevelManager::Current(); });
         GamePlayManager::Instance()->ClickButtonSelectLevel();
         h.frames(10);
     }},
    {"quit-popup",
     [](render_test::Harness& h) {
         runUntil(h, [] { return GamePlayManager::Existing() && LevelManager::Current(); });
         GamePlayManager::Instance()->OpenPopupQuit();
         h.frames(30);
     }},
};

class GameScreen : public testing::TestWithParam<Screen> {};

TEST_P(GameScreen, MatchesReference) {
    const Screen& screen = GetParam();
    render_test::Harness h(540, 960);
    auto data = std::filesystem::temp_directory_path() /
                ("quillora-screens-" + std::string(screen.name) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    h.device->dataPath = data;
    h.world->setInputSource(nullptr);
    game::Start(*h.world, {});
    screen.reach(h);
    if (HasFatalFailure()) return;

    render_test::expectMatchesReference(
        *h.frontEnd, kReferenceDir / (std::string(screen.name) + ".png"), screen.name, 3);
    std::filesystem::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(Screens, GameScreen, testing::ValuesIn(kScreens), [](const auto& info) {
    std::string n = info.param.name;
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});

}  // namespace
