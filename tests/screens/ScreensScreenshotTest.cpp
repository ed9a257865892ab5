// The game's screens drawn offscreen must match the checked-in pictures (looked at by a
// person when they were made). QUILLORA_UPDATE_REFERENCE=1 writes them again.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "RenderHarness.h"
#include "app/Bot.h"
#include "app/GameEntry.h"
#include "level/GamePlayManager.h"
#include "level/LevelManager.h"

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

    const auto reference = kReferenceDir / (std::string(screen.name) + ".png");
    std::string error;
    if (const char* update = std::getenv("QUILLORA_UPDATE_REFERENCE"); update && *update == '1') {
        std::filesystem::create_directories(kReferenceDir);
        ASSERT_TRUE(h.frontEnd->saveScreenshot(reference, error)) << error;
        std::filesystem::remove_all(data);
        GTEST_SKIP() << "wrote " << reference;
    }
    SDL_Surface* raw = IMG_Load(reference.string().c_str());
    ASSERT_NE(raw, nullptr) << "no reference picture " << reference;
    SDL_Surface* expected = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    SDL_Surface* actual = h.frontEnd->readFrame();
    ASSERT_EQ(actual->w, expected->w);
    ASSERT_EQ(actual->h, expected->h);
    long differing = 0, total = static_cast<long>(actual->w) * actual->h;
    for (int y = 0; y < actual->h; ++y)
        for (int x = 0; x < actual->w; ++x) {
            auto* a = static_cast<Uint8*>(actual->pixels) + y * actual->pitch + x * 4;
            auto* b = static_cast<Uint8*>(expected->pixels) + y * expected->pitch + x * 4;
            for (int k = 0; k < 3; ++k)
                if (std::abs(a[k] - b[k]) > 24) {
                    ++differing;
                    break;
                }
        }
    if (differing * 1000 > total * 3) {
        auto failed =
            std::filesystem::temp_directory_path() / (std::string(screen.name) + "-actual.png");
        h.frontEnd->saveScreenshot(failed, error);
        ADD_FAILURE() << differing << " of " << total << " pixels differ; this frame is in "
                      << failed;
    }
    SDL_FreeSurface(actual);
    SDL_FreeSurface(expected);
    std::filesystem::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(Screens, GameScreen, testing::ValuesIn(kScreens), [](const auto& info) {
    std::string n = info.param.name;
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});

}  // namespace
