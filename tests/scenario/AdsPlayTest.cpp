// The paid features with the house ad network in the real game: the interstitial after Next,
// the hint video, double gems, and what a player sees when no ad fills.
#include "GameFixture.h"
#include "ads/AdsManager.h"
#include "entry/Bot.h"
#include "platform/desktop/HouseAdsView.h"

namespace scenario {
namespace {

// Each test here begins with launchAt, which puts the player on a level with that test's ad
// settings, then taps the real buttons and steps the clock. What the ad network did is read from
// houseAds() and adView(), and what the player got from the live profile and, where saving
// matters, from the save file. Waits are counted in frames of 0.02 s, so 200 frames are 4 s of
// game time.
class AdsPlay : public GameFixture {
  protected:
    // A profile at `level` (not one whose win asks for a rating) (tutorials behind it), with the
    // house ads on these settings.
    void launchAt(int level, HouseAdsConfig config = {}) {
        // Set before launch(), because the ad network is built together with the world. The value
        // stays set, so the second launch inside restartAtLevel gets the same ads.
        houseAdsConfig = config;
        // This first launch exists to have a running profile: restartAtLevel edits and saves it,
        // then starts the game again on the same data folder.
        launch();
        restartAtLevel(level);
    }
    bool interstitialReady() {
        return houseAds()->isInterstitialReady(AdsManager::InterstitialAdUnitId);
    }
    // The waypoints show (the hint pulse reveals their pictures).
    static bool waypointsShown() {
        LevelManager* lm = level();
        // No level or an empty list counts as not shown; otherwise the loop below would pass with
        // nothing to look at.
        if (!lm || lm->listHint.empty()) return false;
        for (auto& h : lm->listHint)
            if (!h || !h->GetComponent<platform::SpriteRenderer>()->enabled()) return false;
        return true;
    }
    // Lives as long as the test, so it also holds lines logged by the first of launchAt's two
    // launches.
    platform::LogCapture log;
};

TEST_F(AdsPlay, NextAtLevelSixShowsTheInterstitialAndSetsUpTheNextLevelUnderIt) {
    launchAt(6);
    ASSERT_TRUE(runUntil([&] { return interstitialReady(); }, 200));
    // Read before the win, so the +10 below covers whatever the win and the Next button pay
    // together.
    int gems = profile().Gem;
    winLevel();
    tap(gp().btnNext.get());
    EXPECT_TRUE(adCardUp());
    EXPECT_EQ(houseAds()->screen().card, HouseAds::Card::Interstitial);
    EXPECT_EQ(gp().currentLevel, 7) << "the completion runs once the ad is on screen";
    EXPECT_EQ(profile().Gem, gems + 10);
    EXPECT_EQ(savedProfile().Level_Last_Play, 7);
    EXPECT_EQ(savedProfile().Gem, gems + 10);

    // Its close button only comes after the countdown; closing it asks for the next ad.
    tap(adView()->closeButton());
    EXPECT_TRUE(adCardUp()) << "closed before its countdown ended";
    // 150 frames, enough for the countdown under the default settings.
    stepSeconds(3);
    tap(adView()->closeButton());
    EXPECT_FALSE(adCardUp());
    EXPECT_TRUE(log.contains("Interstitial dismissed"));
    // Ten more frames, so a second payment triggered by the close would show in the balance.
    stepSeconds(0.2f);
    EXPECT_EQ(profile().Gem, gems + 10) << "the gems are paid once";
    ASSERT_TRUE(runUntil([&] { return interstitialReady(); }, 150)) << "reloaded after the close";
}

TEST_F(AdsPlay, HintVideoPaysTheHintThreeTenthsOfASecondAfterTheReward) {
    HouseAdsConfig c;
    c.rewardedSeconds = 2;
    c.loadLatency = 0.1;  // ready before the hint button's check, 3 s into the level
    launchAt(6, c);
    ASSERT_TRUE(runUntil([&] { return rewardedReady(); }, 200));
    // 155 frames, just past the check at 3 s that starts the pulse on the hint button.
    stepSeconds(3.1f);
    EXPECT_TRUE(gp().animHint->enabled()) << "a ready video draws the eye to the hint button";
    // The pictures must be hidden at this point, or finding them shown after the reward would
    // prove nothing.
    ASSERT_FALSE(waypointsShown());

    tap(gp().btnHint.get());
    ASSERT_EQ(houseAds()->screen().card, HouseAds::Card::Rewarded);
    // Stops at the first frame that sees the reward granted, so the delay measured below starts
    // from there.
    ASSERT_TRUE(runUntil([&] { return houseAds()->screen().rewardGranted; }, 200));
    EXPECT_TRUE(shown(gp().btnHint));
    // 0.26 s is 13 frames. The 3 frames stepped after it bring the total to 0.32 s, so the two
    // checks sit on either side of the 0.3 s wait.
    stepSeconds(0.26f);
    EXPECT_FALSE(gp().Watch_Hint) << "the reward waits 0.3 s of real time";
    stepSeconds(0.06f);
    EXPECT_TRUE(gp().Watch_Hint);
    EXPECT_FALSE(shown(gp().btnHint));
    EXPECT_TRUE(waypointsShown());
    EXPECT_EQ(profile().Count_Ads_Reward, 1);
    // The hint was paid with the video's card still up; closing the card is a separate step.
    tap(adView()->closeButton());
    EXPECT_FALSE(adCardUp());
}

TEST_F(AdsPlay, ClosingTheHintVideoEarlyPaysNothingAndSaysSo) {
    launchAt(6);
    ASSERT_TRUE(runUntil([&] { return rewardedReady(); }, 200));
    tap(gp().btnHint.get());
    stepSeconds(1);
    tap(adView()->closeButton());
    // Longer than the 0.3 s a reward waits, so a payment that was merely late would be caught by
    // the checks below.
    stepSeconds(1);
    EXPECT_FALSE(adCardUp());
    EXPECT_EQ(device().toasts.back(), HouseAdsView::kClosedEarly);
    EXPECT_FALSE(gp().Watch_Hint);
    EXPECT_FALSE(waypointsShown());
    EXPECT_TRUE(shown(gp().btnHint));
    EXPECT_EQ(profile().Count_Ads_Reward, 0);
}

TEST_F(AdsPlay, DoubleGemsPaysTwentyAndMovesOnWithoutSaving) {
    HouseAdsConfig c;
    c.rewardedSeconds = 1;
    launchAt(6, c);
    ASSERT_TRUE(runUntil([&] { return rewardedReady(); }, 200));
    winLevel();
    ASSERT_TRUE(shown(gp().btnX2Gem));
    int gems = profile().Gem;
    // A copy of the file as the win left it. The checks after the reward compare against it to
    // show that this path wrote neither the gems nor the level.
    UserData saved = savedProfile();
    tap(gp().btnX2Gem.get());
    ASSERT_TRUE(runUntil([&] { return houseAds()->screen().rewardGranted; }, 200));
    // 20 frames, longer than the 0.3 s the hint reward waits.
    stepSeconds(0.4f);
    // Twenty in place of the ten that Next pays, not on top of them.
    EXPECT_EQ(profile().Gem, gems + 20);
    EXPECT_EQ(gp().currentLevel, 7);
    EXPECT_FALSE(shown(gp().btnX2Gem));
    EXPECT_FALSE(shown(gp().btnNext));
    EXPECT_TRUE(shown(gp().btnHint)) << "the next level's screen is set up";
    EXPECT_EQ(savedProfile().Gem, saved.Gem) << "the next save moment writes the balance";
    EXPECT_EQ(savedProfile().Level_Last_Play, saved.Level_Last_Play);
    tap(adView()->closeButton());
    // Leaves time for a second payment caused by closing the card.
    stepSeconds(2);
    EXPECT_EQ(profile().Gem, gems + 20) << "paid once";
}

// A bot whose tap landed on a video button watches it to the reward, then closes it: left
// open, the card would hold the bot (and a recorded run) for good.
TEST_F(AdsPlay, TheBotClosesARewardedVideoOnceItsRewardIsGrantedNotBefore) {
    HouseAdsConfig c;
    c.rewardedSeconds = 1;
    launchAt(6, c);
    ASSERT_TRUE(runUntil([&] { return rewardedReady(); }, 200));
    winLevel();
    int gems = profile().Gem;
    // Tapped through the scripted input, so the video is known to be up before the bot takes over.
    tap(gp().btnX2Gem.get());
    ASSERT_EQ(houseAds()->screen().card, HouseAds::Card::Rewarded);
    Bot bot(world(), 3);
    // From here the frames read the bot's input, and the fixture's scripted input is ignored until
    // it is put back.
    world().setInputSource(&bot);
    // 40 frames are 0.8 s, less than the 1 s video, so the card must still be up at the end. Here
    // runUntil returning false is the pass.
    EXPECT_FALSE(runUntil([&] { return !adCardUp(); }, 40)) << "closed before the reward";
    EXPECT_TRUE(runUntil([&] { return !adCardUp(); }, 100));
    // The bot is a local of this test while the world lives until the fixture is destroyed, so the
    // world must stop pointing at it before the test returns. It also keeps the bot from playing
    // on while the payout is checked.
    world().setInputSource(&input());
    stepSeconds(0.4f);
    EXPECT_EQ(profile().Gem, gems + 20);
}

TEST_F(AdsPlay, WithNothingFillingTheHintSaysNoInternetAndNothingPays) {
    HouseAdsConfig c;
    // No ad request is filled, neither for the interstitial nor for the video.
    c.fillRate = 0;
    launchAt(6, c);
    // 300 frames, well past the 3 s check, so a still hint button means the check found no video.
    stepSeconds(6);
    EXPECT_FALSE(gp().animHint->enabled());
    EXPECT_TRUE(log.contains("Rewarded ad failed to load with error code: 204"));
    tap(gp().btnHint.get());
    EXPECT_EQ(device().toasts.back(), "No internet connection!");
    EXPECT_FALSE(adCardUp());
    int gems = profile().Gem;
    winLevel();
    EXPECT_FALSE(shown(gp().btnX2Gem));
    tap(gp().btnNext.get());
    EXPECT_FALSE(adCardUp()) << "no interstitial filled: Next goes straight on";
    EXPECT_EQ(gp().currentLevel, 7);
    EXPECT_EQ(profile().Gem, gems + 10);
    EXPECT_FALSE(gp().Watch_Hint);
    EXPECT_EQ(profile().Count_Ads_Reward, 0);
}

TEST_F(AdsPlay, ASilentInterstitialLetsThePlayerOnAfterEightSeconds) {
    HouseAdsConfig c;
    c.silentDisplay = true;
    launchAt(6, c);
    ASSERT_TRUE(runUntil([&] { return interstitialReady(); }, 200));
    winLevel();
    tap(gp().btnNext.get());
    EXPECT_EQ(gp().currentLevel, 6) << "the ad has not reported its display";
    // 375 frames, and 30 more below make 405, or 8.1 s. The level must hold at the first mark and
    // move on by the second, which brackets the 8 s limit.
    stepSeconds(7.5f);
    EXPECT_EQ(gp().currentLevel, 6);
    stepSeconds(0.6f);
    EXPECT_EQ(gp().currentLevel, 7);
    EXPECT_TRUE(log.contains("Interstitial reported neither display nor failure in 8 s"));
}

TEST_F(AdsPlay, AHintVideoThatEndsAfterThePlaySceneWasReloadedPaysNothingThere) {
    HouseAdsConfig c;
    c.rewardedSeconds = 1;
    launchAt(6, c);
    ASSERT_TRUE(runUntil([&] { return rewardedReady(); }, 200));
    tap(gp().btnHint.get());
    ASSERT_EQ(houseAds()->screen().card, HouseAds::Card::Rewarded);
    world().LoadScene("GamePlay");  // the hub that asked is destroyed under the video
    ASSERT_TRUE(runUntil([&] { return houseAds()->screen().rewardGranted; }, 200));
    // Longer than the 0.3 s wait, so a reward aimed at the old scene has had its chance to arrive.
    stepSeconds(0.5f);
    // Makes sure a play scene is up again, since gp() and the waypoints below are looked up afresh
    // and belong to the reloaded scene.
    ASSERT_TRUE(playing());
    EXPECT_FALSE(gp().Watch_Hint);
    EXPECT_FALSE(waypointsShown());
    EXPECT_EQ(profile().Count_Ads_Reward, 1) << "the reward itself was earned and counted";
    EXPECT_TRUE(adCardUp()) << "the ad's canvas is kept across the load";
}

}  // namespace
}  // namespace scenario
