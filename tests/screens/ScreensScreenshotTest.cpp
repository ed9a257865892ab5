// The game's screens drawn offscreen must match the checked-in pictures (looked at by a
// person when they were made). QUILLORA_UPDATE_REFERENCE=1 writes them again.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "ReferencePicture.h"
#include "RenderHarness.h"
#include "ads/AdsManager.h"
#include "app/UserDataManager.h"
#include "entry/Bot.h"
#include "entry/GameEntry.h"
#include "level/ConfettiArea.h"
#include "level/LevelManager.h"
#include "platform/desktop/HouseAds.h"
#include "platform/desktop/HouseAdsView.h"
#include "screens/GamePlayManager.h"
#include "services/RemoteConfigControl.h"

namespace {

const std::filesystem::path kReferenceDir = QUILLORA_SCREENS_REFERENCE_DIR;

// One picture to check. The name also serves as the file name of the reference, as part of the
// data folder and, with other characters turned into underscores, as the test name, so it must
// stay unique in all three.
struct Screen {
    const char* name;
    // Drives the game to the screen; returns when it is there.
    std::function<void(render_test::Harness&)> reach;
    bool houseAds = false;  // the house ad network runs and draws
    // Half of the 1080 by 1920 canvas in each direction, unless an entry gives its own size.
    int width = 540, height = 960;
    friend void PrintTo(const Screen& s, std::ostream* os) { *os << s.name; }
};

// Runs frames until the condition holds, 3000 at most. The ASSERT leaves only this helper, which
// is why MatchesReference asks HasFatalFailure afterwards.
void runUntil(render_test::Harness& h, const std::function<bool()>& done, int maxFrames = 3000) {
    for (int i = 0; i < maxFrames && !done(); ++i) h.frame();
    ASSERT_TRUE(done()) << "the screen was not reached";
}

bool levelUp() {
    // The manager is checked first, so the level is asked for only once play has begun.
    return GamePlayManager::Existing() && LevelManager::Current();
}
bool rewardedReady() {
    return AdsManager::instance && AdsManager::instance->CheckAdsReward();
}

void openQuit(render_test::Harness& h) {
    runUntil(h, levelUp);
    GamePlayManager::Instance()->OpenPopupQuit();
    // Lets the opening animation come to rest, so the picture does not depend on a moment within
    // it.
    h.frames(30);
}
void openRate(render_test::Harness& h) {
    runUntil(h, levelUp);
    GamePlayManager::Instance()->ShowPopRateUs();
    // The stars are lit by changing their sprites, so the picture shows a half-made choice without
    // a rating being given.
    GamePlayManager::Instance()->_Star[0]->sprite = GamePlayManager::Instance()->starOn;
    GamePlayManager::Instance()->_Star[1]->sprite = GamePlayManager::Instance()->starOn;
    h.frames(30);
}
void openNoInternet(render_test::Harness& h) {
    runUntil(h, levelUp);
    // Switched on directly; neither the network state nor a gate level is needed for the picture.
    GamePlayManager::Instance()->popupNotIternet->SetActive(true);
    h.frames(10);
}
void openLevelList(render_test::Harness& h) {
    runUntil(h, levelUp);
    GamePlayManager::Instance()->ClickButtonSelectLevel();
    h.frames(10);
}
void openPenShop(render_test::Harness& h) {
    runUntil(h, levelUp);
    UserData& u = *UserDataManager::Instance().GetService();
    (*u.UnlockPen)[1] = true;
    // Pen 1 is unlocked and selected in the profile before the shop opens, so that the shop shows
    // an owned pen in use.
    u.PenSelected = 1;
    u.Gem = 240;
    // Writing Gem in the profile does not touch the label, so the text is set to the same number
    // by hand.
    GamePlayManager::Instance()->txtGem->text = "240";
    GamePlayManager::Instance()->ChangePen(1);
    GamePlayManager::Instance()->ClickShopPen();
    h.frames(10);
}
void openSettings(render_test::Harness& h) {
    runUntil(h, levelUp);
    UserData& u = *UserDataManager::Instance().GetService();
    u.MusicEnabled = true;
    // Off while the other two are on, so one picture shows both looks of a switch.
    u.SoundEnabled = false;
    u.VibrationEnabled = true;
    GamePlayManager::Instance()->ClickButtonSetting();
    h.frames(10);
}
void openFreeGems(render_test::Harness& h) {
    runUntil(h, levelUp);
    UserData& u = *UserDataManager::Instance().GetService();
    u.Gem = 85;
    u.Count_Ads_Gem = 2;
    GamePlayManager::Instance()->txtGem->text = "85";
    GamePlayManager::Instance()->OpenFreeGem();
    h.frames(20);  // the panel has popped in
}
void openDailyLogin(render_test::Harness& h) {
    runUntil(h, levelUp);  // a new profile: day 1's gift waits
    GamePlayManager::Instance()->ShowLogin7Day();
    h.frames(20);
}
void openGiftBox(render_test::Harness& h) {
    // The claim is made from the daily login panel, so that has to be open and settled first.
    openDailyLogin(h);
    GamePlayManager::Instance()->ClickClaimDay();
    h.frames(75);  // opened, slots out, claim controls live
}

// Each entry gives name, way there, house ads, width and height. The last three have defaults, but
// an entry with its own size must spell out the ads flag before it.
const Screen kScreens[] = {
    {"level1-tutorial",
     [](render_test::Harness& h) {
         runUntil(h, [] { return GamePlayManager::Existing() && LevelManager::Current(); });
         h.frames(40);  // the free hint and the tutorial hand are out
     }},
    {"level1-won",
     [](render_test::Harness& h) {
         // The bot lives only inside this function, so the input source has to be cleared again
         // before it returns; otherwise the world would keep a pointer to a dead object.
         Bot bot(*h.world, 1);
         h.world->setInputSource(&bot);
         runUntil(h, [] {
             LevelManager* lm = GamePlayManager::Existing() ? LevelManager::Current() : nullptr;
             return lm && lm->isWin;
         });
         h.world->setInputSource(nullptr);
         h.frames(40);  // the Next button is out
     }},
    {"level-list", openLevelList},
    {"quit-popup", openQuit},
    {"pen-shop", openPenShop},
    {"settings", openSettings},
    {"free-gems", openFreeGems},
    {"rate-popup", openRate},
    {"no-internet", openNoInternet},
    // Every popup at the canvas' own size, where the art is drawn 1:1.
    {"quit-popup-1080", openQuit, false, 1080, 1920},
    {"rate-popup-1080", openRate, false, 1080, 1920},
    {"no-internet-1080", openNoInternet, false, 1080, 1920},
    {"level-list-1080", openLevelList, false, 1080, 1920},
    {"pen-shop-1080", openPenShop, false, 1080, 1920},
    {"settings-1080", openSettings, false, 1080, 1920},
    {"free-gems-1080", openFreeGems, false, 1080, 1920},
    {"daily-login", openDailyLogin},
    {"gift-box", openGiftBox},
    {"daily-login-1080", openDailyLogin, false, 1080, 1920},
    {"gift-box-1080", openGiftBox, false, 1080, 1920},
    {"house-interstitial",
     [](render_test::Harness& h) {
         runUntil(h, levelUp);
         UserDataManager::Instance().GetService()->Level_Unlock = 5;
         // The ad loads over a number of frames, and showing it before it is ready would leave
         // nothing to draw.
         runUntil(h, [] {
             return AdsManager::sdk->isInterstitialReady(AdsManager::InterstitialAdUnitId);
         });
         AdsManager::instance->ShowAdUnit([] {}, "next_level");
         h.frames(60);  // a second into the countdown
     },
     true},
    {"house-rewarded",
     [](render_test::Harness& h) {
         // The hint leads to the rewarded video here, so an ad has to be ready before the button
         // is used.
         runUntil(h, [] { return levelUp() && rewardedReady(); });
         GamePlayManager::Instance()->ClickButtonHint();
         h.frames(100);  // two seconds into the video
     },
     true},
    {"banner-level",
     [](render_test::Harness& h) {
         runUntil(h, levelUp);
         RemoteConfigControl::instance->banner_enable = 1;
         // Waits for a banner with a height, which means it is really up and not merely enabled.
         runUntil(h, [] { return AdsManager::instance->BannerHeight() > 0; });
         h.frames(10);
     },
     true},
    {"x2-win",
     [](render_test::Harness& h) {
         // The ad has to be ready before the bot starts, so that it is on offer when the win
         // comes.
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
    render_test::Harness h(screen.width, screen.height);
    // The process id keeps test runs side by side out of each other's folders. Removing a leftover
    // folder first makes sure that the game starts on a new profile.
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
    // A screen that was not reached would only add a misleading picture difference to the failure
    // already reported.
    if (HasFatalFailure()) return;

    render_test::expectMatchesReference(
        *h.frontEnd, kReferenceDir / (std::string(screen.name) + ".png"), screen.name, 3);
    std::filesystem::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(Screens, GameScreen, testing::ValuesIn(kScreens), [](const auto& info) {
    std::string n = info.param.name;
    // googletest allows only letters, digits and underscores in names, so "level1-won" becomes
    // "level1_won". The cast is needed because isalnum is undefined for negative char values.
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});

// A fresh game in the harness, on its own data folder (removed by the caller's scope guard).
struct StartedGame {
    std::filesystem::path data;
    // The caller has to hold this in a named variable for the whole test; a temporary would remove
    // the folder at once, under the running game.
    explicit StartedGame(render_test::Harness& h, const std::string& name) {
        data = std::filesystem::temp_directory_path() /
               ("quillora-screens-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        h.device->dataPath = data;
        h.world->setInputSource(nullptr);
        game::Start(*h.world, game::GameOptions{});
    }
    ~StartedGame() { std::filesystem::remove_all(data); }
};

// Frame pixels for a world point.
SDL_Point framePixel(render_test::Harness& h, platform::Vec2 world) {
    // Rounded to the nearest pixel; a plain cast would cut towards zero and shift points by up to
    // a pixel.
    platform::Vec2 p = h.world->camera().WorldToScreenPoint(world);
    return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
}
// A plain sum from 0 for black to 765 for white, enough to tell ink from paper or yellow.
int brightness(SDL_Color c) {
    return c.r + c.g + c.b;
}

TEST(StrokeLook, ASunflowerStrokeStaysVisibleOnYellowArt) {
    render_test::Harness h(540, 960);
    StartedGame game(h, "yellow-probe");
    runUntil(h, levelUp);
    // The probe: a sunflower disc as big as the play area, over the level's own art.
    platform::GameObject* probe = h.world->CreateGameObject("yellowProbe");
    auto* sr = probe->AddComponent<platform::SpriteRenderer>();
    sr->sprite = "art/ui/btn_round_yellow.svg";
    // Six units across and left at its default place, which covers the whole stroke from -1.6 to
    // 1.6 with room to spare.
    sr->size = {6, 6};
    sr->sortingOrder = 5;
    // The colours tested below belong to pen 0; with another pen the limits would mean nothing.
    ASSERT_EQ(UserDataManager::Instance().GetService()->PenSelected, 0);  // coral to sunflower

    platform::ScriptedInput input;
    h.world->setInputSource(&input);
    // The stroke is level, so going straight up or down from it crosses its edge squarely.
    const platform::Vec2 from{-1.6f, 0.4f}, to{1.6f, 0.4f};
    input.press(h.world->camera().WorldToScreenPoint(from));
    for (int i = 1; i <= 20; ++i)
        input.move(h.world->camera().WorldToScreenPoint(from + (to - from) * (i / 20.0f)));
    input.idle(3);  // still held: the stroke is on screen
    h.frames(25);

    // Across the stroke near its sunflower end: yellow art, an ink rim, the stroke, a rim, art.
    // Columns over a stretch of it (the software rasterizer leaves a hairline here and there).
    int columns = 0, rimmed = 0;
    // About 26 columns, ending short of the tip at 1.6, so the rounded end does not disturb the
    // count.
    for (float x = 1.25f; x <= 1.5f; x += 0.01f) {
        SDL_Point mid = framePixel(h, {x, 0.4f});
        SDL_Color core = h.pixel(mid.x, mid.y);
        ASSERT_GT(core.r, 220);
        ASSERT_GT(core.g, 150);
        ASSERT_LT(core.b, 130) << "the stroke keeps its own colour";
        // 30 pixels up is beyond the 4 to 16 searched for the rim, so this sees the yellow art
        // itself.
        ASSERT_GT(brightness(h.pixel(mid.x, mid.y - 30)), 450) << "the probe itself is light";
        int darkAbove = 0, darkBelow = 0;
        for (int dy = 4; dy <= 16; ++dy) {
            darkAbove += brightness(h.pixel(mid.x, mid.y - dy)) < 250;
            darkBelow += brightness(h.pixel(mid.x, mid.y + dy)) < 250;
        }
        ++columns;
        // A column counts only with at least two dark pixels out of 13 on both sides; a rim on one
        // side is not enough.
        rimmed += darkAbove >= 2 && darkBelow >= 2;
    }
    // Four fifths in whole numbers, without division: of 26 columns 21 pass, as 210 is at least
    // 208, and 20 do not.
    EXPECT_GE(rimmed * 10, columns * 8)
        << rimmed << " of " << columns << " columns show an ink rim on both sides";
    h.world->setInputSource(nullptr);
}

// The success check and the confetti sit on empty paper, off the art, at the win.
TEST(WinLook, CheckAndConfettiKeepOffTheArt) {
    render_test::Harness h(540, 960);
    StartedGame game(h, "check-spots");
    runUntil(h, levelUp);
    GamePlayManager* gp = GamePlayManager::Instance();
    // Only the world is drawn: the canvas (controls, check, confetti) is switched off.
    gp->GetComponent<platform::Canvas>()->setEnabled(false);
    const SDL_Color paper{0xFF, 0xF6, 0xE6, 0xFF};
    // A point counts as art once any one channel is more than 40 away from the paper. Red, for
    // example, is 255 in the paper, so 215 still passes and 214 does not.
    auto offPaper = [&](SDL_Point p) {
        SDL_Color c = h.pixel(p.x, p.y);
        return std::abs(c.r - paper.r) > 40 || std::abs(c.g - paper.g) > 40 ||
               std::abs(c.b - paper.b) > 40;
    };
    for (int lv : {1, 13, 25, 31, 32, 34, 35, 39, 95}) {
        SCOPED_TRACE("level " + std::to_string(lv));
        UserData& u = *UserDataManager::Instance().GetService();
        u.Level_Last_Play = lv;
        u.Level_Unlock = lv;
        // The level is rebuilt in the running game from the profile fields just set, which avoids
        // a restart for each number in the list.
        gp->SetupLevel();
        gp->SetupUILevel();
        h.frames(2);
        // Fetched again in every round, because the setup replaces the level and an earlier
        // pointer would be stale.
        LevelManager* lm = LevelManager::Current();
        ASSERT_NE(lm, nullptr);
        // Shows the state after a win without playing: the finished picture on and the starting
        // one off. A level without a finished picture is measured as it stands.
        if (lm->success) {
            lm->success->SetActive(true);
            if (lm->first) lm->first->SetActive(false);
        }
        h.frames(3);  // the finished picture is drawn

        // The check is 180 canvas pixels across.
        const float r = 90.0f / platform::kCanvasPixelsPerUnit;
        platform::Vec2 c = lm->iconSuccess->position().xy();
        int hits = 0, samples = 0;
        // Walks a grid of 17 by 17 points over the square around the check; those outside the
        // circle are skipped, since the check does not reach into the corners.
        for (float dy = -r; dy <= r; dy += r / 8)
            for (float dx = -r; dx <= r; dx += r / 8) {
                if (dx * dx + dy * dy > r * r) continue;
                ++samples;
                hits += offPaper(framePixel(h, {c.x + dx, c.y + dy}));
            }
        EXPECT_EQ(hits, 0) << hits << " of " << samples << " points under the check are art";

        // The true argument also finds an area that is switched off, as it may be before a win.
        auto* area = lm->gameObject()->GetComponentInChildren<ConfettiArea>(true);
        ASSERT_NE(area, nullptr);
        platform::Vec2 ac = area->gameObject()->position().xy();
        // The area's size is in its own units, so it is multiplied by the scale of all its parents
        // and halved to get the reach from the centre in world units.
        platform::Vec3 s = area->gameObject()->lossyScale();
        platform::Vec2 half{area->size.x * s.x / 2, area->size.y * s.y / 2};
        hits = 0;
        // Samples 9 rows of about 41 points, edges included, with the offsets running from -1 to 1
        // times the half size.
        for (float fy = -1; fy <= 1; fy += 0.25f)
            for (float fx = -1; fx <= 1; fx += 0.05f)
                hits += offPaper(framePixel(h, {ac.x + fx * half.x, ac.y + fy * half.y}));
        EXPECT_EQ(hits, 0) << "the confetti area covers art";
    }
}

}  // namespace
