// The game's screens drawn offscreen must match the checked-in pictures (looked at by a
// person when they were made). QUILLORA_UPDATE_REFERENCE=1 writes them again.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "ReferencePicture.h"
#include "RenderHarness.h"
#include "ads/AdsManager.h"
#include "app/UserDataManager.h"
#include "entry/Bot.h"
#include "entry/GameEntry.h"
#include "level/LevelManager.h"
#include "platform/desktop/HouseAds.h"
#include "platform/desktop/HouseAdsView.h"
#include "screens/GamePlayManager.h"
#include "services/RemoteConfigControl.h"

namespace {

const std::filesystem::path kReferenceDir = QUILLORA_SCREENS_REFERENCE_DIR;

struct Screen {
    const char* name;
    // Drives the game to the screen; returns when it is there.
    std::function<void(render_test::Harness&)> reach;
    bool houseAds = false;  // the house ad network runs and draws
};

void runUntil(render_test::Harness& h, const std::function<bool()>& done, int maxFrames = 3000) {
    for (int i = 0; i < maxFrames && !done(); ++i) h.frame();
    ASSERT_TRUE(done()) << "the screen was not reached";
}

bool levelUp() {
    return GamePlayManager::Existing() && LevelManager::Current();
}
bool rewardedReady() {
    return AdsManager::instance && AdsManager::instance->CheckAdsReward();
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
    {"pen-shop",
     [](render_test::Harness& h) {
         runUntil(h, levelUp);
         UserData& u = *UserDataManager::Instance().GetService();
         (*u.UnlockPen)[1] = true;
         u.PenSelected = 1;
         u.Gem = 240;
         GamePlayManager::Instance()->txtGem->text = "240";
         GamePlayManager::Instance()->ChangePen(1);
         GamePlayManager::Instance()->ClickShopPen();
         h.frames(10);
     }},
    {"settings",
     [](render_test::Harness& h) {
         runUntil(h, levelUp);
         UserData& u = *UserDataManager::Instance().GetService();
         u.MusicEnabled = true;
         u.SoundEnabled = false;
         u.VibrationEnabled = true;
         GamePlayManager::Instance()->ClickButtonSetting();
         h.frames(10);
     }},
    {"house-interstitial",
     [](render_test::Harness& h) {
         runUntil(h, levelUp);
         UserDataManager::Instance().GetService()->Level_Unlock = 5;
         runUntil(h, [] {
             return AdsManager::sdk->isInterstitialReady(AdsManager::InterstitialAdUnitId);
         });
         AdsManager::instance->ShowAdUnit([] {}, "next_level");
         h.frames(60);  // a second into the countdown
     },
     true},
    {"house-rewarded",
     [](render_test::Harness& h) {
         runUntil(h, [] { return levelUp() && rewardedReady(); });
         GamePlayManager::Instance()->ClickButtonHint();
         h.frames(100);  // two seconds into the video
     },
     true},
    {"banner-level",
     [](render_test::Harness& h) {
         runUntil(h, levelUp);
         RemoteConfigControl::instance->banner_enable = 1;
         runUntil(h, [] { return AdsManager::instance->BannerHeight() > 0; });
         h.frames(10);
     },
     true},
    {"x2-win",
     [](render_test::Harness& h) {
         runUntil(h, [] { return levelUp() && rewardedReady(); });
         Bot bot(*h.world, 1);
         h.world->setInputSource(&bot);
         runUntil(h, [] { return GamePlayManager::Instance()->btnNext->activeSelf(); });
         h.world->setInputSource(nullptr);
         h.frames(40);
     },
     true},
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
    platform::desktop::HouseAds houseAds;
    game::GameOptions options;
    if (screen.houseAds) options.houseAds = &houseAds;
    game::Start(*h.world, options);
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
