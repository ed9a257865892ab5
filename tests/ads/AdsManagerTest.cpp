/*
 * Drives the ad controller through scripted SDK reports and checks the SDK requests, analytics
 * events, log lines, saved profile and player actions that result. A test boots the scene, usually
 * fires the SDK's start report, sets the remote switches and the player's level, asks for an ad,
 * then fires reports or steps time. The shared run counter tells whether the requested action ran,
 * while the fake SDK's call list tells what was asked of it. Both lists of calls and events grow
 * until cleared, so tests with several rows reset them before each row.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "ads/ScriptedAdMediation.h"
#include "app/UserDataManager.h"
#include "base/GlobalConstants.h"
#include "platform/Log.h"
#include "save/FileIOHelper.h"
#include "services/FireBaseController.h"
#include "services/RemoteConfigControl.h"
#include "services/ServiceTestWorld.h"
#include "services/TrackerController.h"

namespace {

using Pairs = std::vector<std::string>;
// Kept as std::string so that a literal can be joined in front of them; "showInterstitial " +
// kInterstitial is the exact text the fake records for that call.
const std::string kInterstitial = AdsManager::InterstitialAdUnitId;
const std::string kRewarded = AdsManager::RewardedAdUnitId;
const std::string kBanner = AdsManager::BannerAdUnitId;

// The first scene's ad and service objects, with the analytics service reporting ready.
class AdsTest : public ServiceTestWorld {
  protected:
    ScriptedAdMediation fake;
    platform::LogCapture log;
    // Plain pointers, valid only while the scene object lives; a test that destroys the controller
    // must not use ads afterwards.
    AdsManager* ads = nullptr;
    RemoteConfigControl* rc = nullptr;
    // Shared by all actions that Counter() hands out, so it tells how many ran, not which one.
    int runs = 0;

    // Builds the four service objects and runs one frame. The readiness flag is set directly
    // because LogEvent drops reports while it is false, which would leave the ad_status
    // expectations nothing to look at.
    void Boot(bool withSdk) {
        // Set before the first frame, since the SDK start in that frame uses it.
        if (withSdk) AdsManager::sdk = &fake;
        ads = Make<AdsManager>("AdsManager");
        rc = Make<RemoteConfigControl>("RemoteConfigControl");
        Make<FireBaseController>("FireBaseController");
        Make<TrackerController>("TrackerController")->firebaseIsReady = true;
        Step(0.02);  // first frame: the SDK start runs
    }
    UserData& Profile() { return *UserDataManager::Instance().GetService(); }
    // The action holds a pointer to the fixture and counts into its field, so it may run in a
    // later Step, after the requesting line has returned.
    std::function<void()> Counter() {
        return [this] { ++runs; };
    }
    // The ad events sent so far, as parameter lists.
    std::vector<Pairs> AdStatus() const {
        // Copies the parameters out in sending order; comparing two such lists therefore checks
        // the order of events and of parameters as well as the text.
        std::vector<Pairs> out;
        for (const auto* e : analytics.named("ad_status")) out.push_back(e->pairs());
        return out;
    }
    // Builds the expected parameters in the order the record's fields are sent. An empty position
    // leaves its pair out, as LogEvent leaves out an absent field: AdEvent("_ads_reward", "",
    // "_fail") has four pairs instead of five. The internet and level values are fixed, so a test
    // using this must leave both at these values.
    static Pairs AdEvent(const char* action, const char* position, const char* result) {
        Pairs p{std::string("action_name=") + action};
        if (*position) p.push_back(std::string("status_Ad_position=") + position);
        p.push_back(std::string("status_result=") + result);
        p.push_back("status_internet=_yes");
        p.push_back("level_playing=1");
        return p;
    }
    // Game seconds from now until the SDK is next asked for `call`.
    double SecondsUntil(const std::string& call, double limit = 80) {
        // Counts from the calls already recorded, so an earlier identical request does not end the
        // wait.
        int before = fake.count(call);
        double elapsed = 0;
        // The limit ends the loop when the request does not come, and the result is then about the
        // limit itself. The default of 80 leaves room for the longest retry wait, 64 seconds.
        // Results are whole steps of 0.02, which is why callers compare with a tolerance.
        while (fake.count(call) == before && elapsed < limit) {
            Step(0.02);
            elapsed += 0.02;
        }
        return elapsed;
    }
    // Brings the controller to its settled state. Interstitials load at 1.5 s, rewarded at 2.5 s
    // and the banner is decided at 4 s, so 4.1 s covers all three. Clearing the calls afterwards
    // lets a test count only its own requests. A test of the start schedule must fire the report
    // itself.
    void InitializeSdk() {
        fake.sdkInitialized.fire();
        Step(4.1);  // past the first loads and the banner decision
        fake.calls.clear();
    }
};

// Walks the gates of a paced interstitial: the remote switch, the level, the interval, then
// whether an ad is ready. No time is stepped between rows, so neither the interval nor the display
// time-out of a shown ad can end and disturb a later row.
TEST_F(AdsTest, InterstitialGatesRunTheActionAtOnceInOrder) {
    struct Case {
        const char* name;
        int fullads_enable;
        int levelUnlock;
        bool intervalRunning;
        bool ignoreInterval;
        bool ready;
        bool shown;
        bool missTime;
        bool failEvent;
    };
    // Each refused row closes one gate and leaves the later ones open. The first row also has the
    // interval running, yet expects no "miss time", which proves that the switch is looked at
    // before the interval. Levels 3 and 4 are the two sides of the level limit.
    const Case cases[] = {
        {"interstitials off", 0, 10, true, false, true, false, false, false},
        {"any non-zero switch is on", 2, 10, false, false, true, true, false, false},
        {"third level is too early", 1, 3, false, false, true, false, false, false},
        {"fourth level shows", 1, 4, false, false, true, true, false, false},
        {"interval still running", 1, 10, true, false, true, false, true, false},
        {"interval ignored", 1, 10, true, true, true, true, false, false},
        {"nothing ready", 1, 10, false, false, false, false, false, true},
    };
    Boot(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rc->fullads_enable = c.fullads_enable;
        Profile().Level_Unlock = c.levelUnlock;
        // The flag means that the interval is over, so it is the opposite of the row's column.
        ads->doneAdsInterval = !c.intervalRunning;
        fake.interstitialReady = c.ready;
        fake.calls.clear();
        analytics.events.clear();
        log.clear();
        // A static that holds the action of an ad still waiting for its report. Without the reset,
        // a shown row would leave its action behind and the next refused row would seem to have
        // stored one.
        AdsManager::actionFullAds = nullptr;
        runs = 0;

        ads->ShowAdUnit(Counter(), GlobalConstants::FORCEADS_NEXT_LEVEL, c.ignoreInterval);

        EXPECT_EQ(fake.count("showInterstitial " + kInterstitial), c.shown ? 1 : 0);
        EXPECT_EQ(runs, c.shown ? 0 : 1) << "the action runs at once unless an ad is shown";
        EXPECT_EQ(static_cast<bool>(AdsManager::actionFullAds), c.shown);
        EXPECT_EQ(log.contains("miss time"), c.missTime);
        // Only the missing ad counts as a failure to report. A request refused by the switch, the
        // level or the interval leaves no ad_status event.
        if (c.failEvent)
            EXPECT_EQ(AdStatus(),
                      (std::vector<Pairs>{AdEvent("_force_ads", "next_level", "_fail")}));
        else
            EXPECT_TRUE(AdStatus().empty());
        if (c.shown) {
            // The interval starts with the request to show, before the SDK has reported anything.
            EXPECT_FALSE(ads->doneAdsInterval);
            EXPECT_EQ(AdsManager::forceAdsPosition, "next_level");
        }
    }
}

// With no SDK, an interstitial request that passes its gates must still let the game go on. Level
// 4 is the lowest that passes the paced gate, so both requests get as far as finding no ad and log
// a failure with their own position.
TEST_F(AdsTest, WithNoSdkEveryRequestContinuesAtOnceAndLogsTheFailure) {
    Boot(false);
    Profile().Level_Unlock = 4;
    ads->ShowAdUnit(Counter(), GlobalConstants::FORCEADS_SELECT_LEVEL);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(AdsManager::forceAdsPosition, "select_level");
    EXPECT_TRUE(ads->doneAdsInterval) << "no ad shown, so no interval starts";
    ads->ShowAdUnit_StartAds(Counter(), GlobalConstants::Ads_Startapp);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(AdStatus(), (std::vector<Pairs>{AdEvent("_force_ads", "select_level", "_fail"),
                                              AdEvent("_force_ads", "start_app", "_fail")}));
    EXPECT_FALSE(ads->CheckAdsReward());
    ads->ShowBanner();
    ads->HideBanner();
    // Ten seconds is longer than the eight-second display time-out, so a time-out armed by mistake
    // would show up here as a third run.
    Step(10);
    EXPECT_EQ(runs, 2);
}

// The start-of-app request needs level 3 where the paced one needs level 4, but it obeys the same
// switch.
TEST_F(AdsTest, StartOfAppInterstitialStartsOneLevelEarlierAndIgnoresTheInterval) {
    struct Case {
        int fullads_enable;
        int levelUnlock;
        bool shown;
    };
    // Levels 2 and 3 are the two sides of the limit. The third row repeats level 3 with the switch
    // off, so only the switch can refuse it.
    const Case cases[] = {{1, 2, false}, {1, 3, true}, {0, 3, false}, {1, 40, true}};
    Boot(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "level " << c.levelUnlock << " switch " << c.fullads_enable);
        rc->fullads_enable = c.fullads_enable;
        Profile().Level_Unlock = c.levelUnlock;
        ads->doneAdsInterval = false;  // a running interval does not matter here
        // Set for each row so that a missing ad is not the reason for a refusal.
        fake.interstitialReady = true;
        fake.calls.clear();
        AdsManager::actionFullAds = nullptr;
        runs = 0;
        ads->ShowAdUnit_StartAds(Counter(), GlobalConstants::Ads_Startapp);
        EXPECT_EQ(fake.count("showInterstitial " + kInterstitial), c.shown ? 1 : 0);
        EXPECT_EQ(runs, c.shown ? 0 : 1);
    }
    EXPECT_TRUE(analytics.named("ad_status").empty());
}

// A rewarded request differs from an interstitial one: its action is the prize, so with no ad it
// is dropped instead of run. The player gets a message and the failure is logged with the
// placement.
TEST_F(AdsTest, RewardedRequestWithNothingReadyTellsThePlayerAndDropsTheAction) {
    Boot(false);
    ads->ShowRewardVideo(Counter(), GlobalConstants::REWARDADS_HINT);
    Step(2);
    EXPECT_EQ(device.toasts, std::vector<std::string>{"No internet connection!"});
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(AdsManager::rewardAdsPosition, "ads_hint");
    EXPECT_EQ(AdStatus(), (std::vector<Pairs>{AdEvent("_ads_reward", "ads_hint", "_fail")}));
}

// The unsaved Gem value is the probe. If the second controller loaded the profile from the file
// again, 77 would be replaced by the stored value.
TEST_F(AdsTest, SecondControllerDestroysItselfAndKeepsTheFirstProfile) {
    Boot(false);
    std::string file = UserDataManager::Instance().dataFilePath;
    EXPECT_TRUE(std::filesystem::exists(file)) << "a first launch writes the new profile";
    Profile().Gem = 77;  // not saved: a reload would lose it
    auto* second = Make<AdsManager>("AdsManager (2)");
    // Holds the object through a Ref, which turns false when the object is destroyed; the plain
    // pointer could not be tested after the step.
    platform::Ref<platform::GameObject> secondObject = second->gameObject();
    Step(0.02);
    EXPECT_EQ(AdsManager::instance.get(), ads);
    EXPECT_FALSE(secondObject);
    EXPECT_EQ(Profile().Gem, 77);
}

// Reads the file back after each application event, so it checks what was written and not just the
// profile in memory.
TEST_F(AdsTest, PauseSavesTheProfileAndQuitReportsPlayTimeThenSaves) {
    Boot(false);
    std::string file = UserDataManager::Instance().dataFilePath;
    Profile().Gem = 31;
    world->SetApplicationPaused(false);
    EXPECT_EQ(FileIOHelper::Instance().ReadFile(file).Gem, 0) << "resuming saves nothing";
    world->SetApplicationPaused(true);
    EXPECT_EQ(FileIOHelper::Instance().ReadFile(file).Gem, 31);

    Step(2.5);
    Profile().Gem = 32;
    // Taken before the quit with no step in between, so the controller computes from the same
    // clock value and the texts can be compared exactly. The later check against 2.5 ties the
    // result to the time really stepped.
    float expected = world->time().time - FireBaseController::instance->timeInGame;
    world->ApplicationQuit();
    ASSERT_EQ(analytics.properties.size(), 1u);
    EXPECT_EQ(analytics.properties[0].first, "time_play");
    EXPECT_EQ(analytics.properties[0].second, FloatText(expected));
    EXPECT_NEAR(std::stof(analytics.properties[0].second), 2.5, 0.05);
    EXPECT_EQ(FileIOHelper::Instance().ReadFile(file).Gem, 32);
}

// ---- With a scripted SDK ----

TEST_F(AdsTest, SdkStartLoadsInterstitialsRewardedAndBannerOnSchedule) {
    Boot(true);
    // The key has to reach the SDK before it is started, so the order of the two calls is part of
    // the check.
    EXPECT_EQ(fake.calls, (std::vector<std::string>{std::string("setSdkKey ") + AdsManager::SdkKey,
                                                    "initializeSdk"}));
    fake.calls.clear();
    fake.sdkInitialized.fire();
    EXPECT_NEAR(SecondsUntil("loadInterstitial " + kInterstitial), 1.5, 0.03);
    EXPECT_EQ(fake.count("loadInterstitial " + kInterstitial), 2) << "two requests back to back";
    EXPECT_NEAR(SecondsUntil("loadRewarded " + kRewarded), 1.0, 0.03);
    EXPECT_NEAR(SecondsUntil("showBanner " + kBanner, 3), 3, 0.03) << "banner off: never shown";
    EXPECT_TRUE(log.contains("hide banner"));
    EXPECT_EQ(fake.count("createBanner " + kBanner), 0);
}

TEST_F(AdsTest, BannerExistsOnlyWhenTheSettingIsOnAtTheFourSecondMark) {
    struct Case {
        int banner_enable;
        bool created;
    };
    // Only values above zero create the banner: 2 counts as on, -1 as off.
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, true}, Case{-1, false}}) {
        SCOPED_TRACE(c.banner_enable);
        fake.calls.clear();
        log.clear();
        // The loop boots a new scene for each row. With the old instances still stored, the new
        // controller would take itself for a second one and destroy itself.
        AdsManager::instance = nullptr;
        RemoteConfigControl::instance = nullptr;
        Boot(true);
        // Changed after the boot but before the four-second mark, which shows that the setting is
        // read at that mark and not at the start.
        rc->banner_enable = c.banner_enable;
        fake.sdkInitialized.fire();
        Step(4.1);
        std::vector<std::string> bannerCalls;
        for (const auto& call : fake.calls)
            if (call.find("anner") != std::string::npos) bannerCalls.push_back(call);
        if (c.created)
            EXPECT_EQ(bannerCalls,
                      (std::vector<std::string>{"createBanner " + kBanner,
                                                "setBannerBackgroundColor black " + kBanner,
                                                "showBanner " + kBanner}));
        else
            EXPECT_TRUE(bannerCalls.empty());
        EXPECT_EQ(log.contains("hide banner"), !c.created);
        // Removes this row's controller before the next boot, so that it does not answer the next
        // start report too. The step lets the destruction take effect.
        ads->gameObject()->world().Destroy(ads->gameObject());
        Step(0.02);
    }
}

// Of four requests three reach the SDK. Showing with the setting off is swallowed, while hiding is
// passed on with the setting on or off.
TEST_F(AdsTest, BannerShowFollowsTheSettingAndHideAlwaysAsks) {
    Boot(true);
    InitializeSdk();
    rc->banner_enable = 1;
    ads->HideBanner();
    ads->ShowBanner();
    rc->banner_enable = 0;
    ads->ShowBanner();
    ads->HideBanner();
    EXPECT_EQ(fake.calls,
              (std::vector<std::string>{"hideBanner " + kBanner, "showBanner " + kBanner,
                                        "hideBanner " + kBanner}));
    // Each load report logs an impression of its own, so two reports give two events.
    fake.bannerLoaded.fire(kBanner);
    fake.bannerLoaded.fire(kBanner);
    auto impressions = analytics.named("ad_impression");
    ASSERT_EQ(impressions.size(), 2u);
    EXPECT_EQ(impressions[1]->pairs()[3], "ad_format=banner");
    EXPECT_TRUE(analytics.properties.empty()) << "banner impressions leave last_force_ads alone";
}

// A failed display ends the request and runs the action. The display report that follows finds no
// request pending: it still logs a success event, but neither an impression nor a second run.
TEST_F(AdsTest, ShownInterstitialRunsItsActionOnceWhicheverReportComesFirst) {
    Boot(true);
    InitializeSdk();
    Profile().Level_Unlock = 5;
    fake.interstitialReady = true;
    ads->ShowAdUnit(Counter(), GlobalConstants::FORCEADS_NEXT_LEVEL);
    EXPECT_EQ(runs, 0) << "waits for the SDK's report";

    fake.interstitialDisplayFailed.fire(kInterstitial, 7);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(log.contains("Interstitial failed to display with error code: 7"));
    fake.interstitialDisplayed.fire(kInterstitial);
    EXPECT_EQ(runs, 1) << "a late display report must not run the action again";
    EXPECT_TRUE(analytics.named("ad_impression").empty()) << "no pending request at the display";
    EXPECT_EQ(AdStatus(), (std::vector<Pairs>{AdEvent("_force_ads", "next_level", "_fail"),
                                              AdEvent("_force_ads", "next_level", "_succeed")}));
    // No time has passed since the failure, so the full second before the next load is measured.
    EXPECT_NEAR(SecondsUntil("loadInterstitial " + kInterstitial), 1.0, 0.03);
}

// Follows one interval of 20 seconds from the shown ad through a request that is too early to one
// that is allowed.
TEST_F(AdsTest, DisplayedInterstitialLogsItsImpressionAndStartsTheInterval) {
    Boot(true);
    InitializeSdk();
    rc->ads_interval = 20;
    Profile().Level_Unlock = 5;
    fake.interstitialReady = true;
    ads->ShowAdUnit(Counter(), GlobalConstants::FORCEADS_NEXT_LEVEL);
    fake.interstitialDisplayed.fire(kInterstitial);
    EXPECT_EQ(runs, 1);
    auto impressions = analytics.named("ad_impression");
    ASSERT_EQ(impressions.size(), 1u);
    EXPECT_EQ(impressions[0]->pairs(),
              (Pairs{"ad_platform=applovin", "ad_source=TestNetwork", "ad_unit_name=unit-from-sdk",
                     "ad_format=ad_force", "currency=USD", "value=#"}));
    // The pair text shows "#" in place of the number, so the value is read from the sixth
    // parameter itself. std::get also demands that it was sent as a double and not as text.
    EXPECT_EQ(std::get<double>(impressions[0]->parameters[5].value), 0.0125);
    EXPECT_EQ(
        analytics.properties,
        (std::vector<std::pair<std::string, std::string>>{{"last_force_ads", "TestNetwork"}}));

    // Ten seconds later the next paced request is too early, even with an ad ready.
    Step(10);
    // An ad is made ready again, so only the interval can refuse this request.
    fake.interstitialReady = true;
    ads->ShowAdUnit(Counter(), GlobalConstants::FORCEADS_NEXT_LEVEL);
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(log.contains("miss time"));
    EXPECT_EQ(fake.count("showInterstitial " + kInterstitial), 1);

    // The interval counts real time: a slowed game does not stretch it.
    world->time().timeScale = 0.25f;
    // In real time 10 + 10.1 gives 20.1 s, just past the interval. In game time at quarter speed
    // it would be about 12.5 s, and the flag would still be false.
    Step(10.1);
    EXPECT_TRUE(ads->doneAdsInterval);
    ads->ShowAdUnit(Counter(), GlobalConstants::FORCEADS_NEXT_LEVEL);
    EXPECT_EQ(fake.count("showInterstitial " + kInterstitial), 2);
}

// The wait doubles with each failure in a row, from 2 seconds up to 64, where it stays. A
// successful load sets the count back, so the eighth wait is 2 seconds again.
TEST_F(AdsTest, LoadFailuresBackOffAndResetOnSuccess) {
    Boot(true);
    InitializeSdk();
    const std::string load = "loadInterstitial " + kInterstitial;
    std::vector<double> waits;
    for (int i = 0; i < 7; ++i) {
        fake.interstitialLoadFailed.fire(kInterstitial, -1009);
        // Waits until the retry is asked for before the next failure is fired, so one failure
        // belongs to one request.
        waits.push_back(SecondsUntil(load));
    }
    fake.interstitialLoaded.fire(kInterstitial);
    EXPECT_EQ(ads->interstitialRetryAttempt, 0);
    fake.interstitialLoadFailed.fire(kInterstitial, 204);
    waits.push_back(SecondsUntil(load));
    const double expected[] = {2, 4, 8, 16, 32, 64, 64, 2};
    ASSERT_EQ(waits.size(), std::size(expected));
    for (size_t i = 0; i < waits.size(); ++i) EXPECT_NEAR(waits[i], expected[i], 0.05) << i;
    EXPECT_TRUE(log.contains("Interstitial failed to load with error code: -1009"));

    // Rewarded loads back off the same way, and each failure is an ad event.
    fake.rewardedLoadFailed.fire(kRewarded, 3);
    // The interstitial count stands at one failure here. A count shared by both kinds would give 4
    // seconds, so a wait of 2 proves that rewarded ads keep their own.
    EXPECT_NEAR(SecondsUntil("loadRewarded " + kRewarded), 2, 0.05);
    fake.rewardedLoadFailed.fire(kRewarded, 3);
    EXPECT_NEAR(SecondsUntil("loadRewarded " + kRewarded), 4, 0.05);
    EXPECT_TRUE(log.contains("Rewarded ad failed to load with error code: 3"));
    // No rewarded request yet in this run: the placement is left out.
    EXPECT_EQ(AdStatus(), (std::vector<Pairs>{AdEvent("_ads_reward", "", "_fail"),
                                              AdEvent("_ads_reward", "", "_fail")}));
}

// The count is raised and saved as soon as the reward is reported, while the action waits a
// little. It has not run after 0.26 s and has run after 0.32 s.
TEST_F(AdsTest, GrantedRewardRunsTheActionAfterARealTimeWaitAndCountsIt) {
    Boot(true);
    InitializeSdk();
    std::string file = UserDataManager::Instance().dataFilePath;
    fake.rewardedReady = true;
    EXPECT_TRUE(ads->CheckAdsReward());
    ads->ShowRewardVideo(Counter(), GlobalConstants::REWARD_x2GEM);
    EXPECT_EQ(fake.count("showRewarded " + kRewarded), 1);
    fake.rewardedDisplayed.fire(kRewarded);
    fake.rewardedReceivedReward.fire(kRewarded, {"coins", 1});

    EXPECT_EQ(runs, 0);
    EXPECT_EQ(FileIOHelper::Instance().ReadFile(file).Count_Ads_Reward, 1) << "saved at once";
    EXPECT_EQ(AdStatus(), (std::vector<Pairs>{AdEvent("_ads_reward", "ads_x2_gem", "_succeed")}));
    EXPECT_EQ(analytics.named("ad_impression").size(), 1u);
    world->time().timeScale = 0;  // a paused game still pays out
    // The game clock stands still here, so only a wait in real time can end.
    Step(0.26);
    EXPECT_EQ(runs, 0);
    Step(0.06);
    EXPECT_EQ(runs, 1);
    Step(1);
    EXPECT_EQ(runs, 1);
}

// Neither a closed nor an undisplayable video pays or counts, but both ask for a new ad one second
// later. Neither sends an ad_status event, unlike a failed load.
TEST_F(AdsTest, ClosingOrFailingBeforeTheRewardPaysNothing) {
    Boot(true);
    InitializeSdk();
    fake.rewardedReady = true;
    ads->ShowRewardVideo(Counter(), GlobalConstants::REWARDADS_HINT);
    fake.rewardedHidden.fire(kRewarded);
    EXPECT_NEAR(SecondsUntil("loadRewarded " + kRewarded), 1.0, 0.03);
    fake.rewardedReady = true;
    ads->ShowRewardVideo(Counter(), GlobalConstants::REWARDADS_HINT);
    fake.rewardedDisplayFailed.fire(kRewarded, 5);
    EXPECT_NEAR(SecondsUntil("loadRewarded " + kRewarded), 1.0, 0.03);
    Step(1);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(Profile().Count_Ads_Reward, 0);
    EXPECT_TRUE(log.contains("Rewarded ad dismissed"));
    EXPECT_TRUE(log.contains("Rewarded ad failed to display with error code: 5"));
    EXPECT_TRUE(AdStatus().empty());
}

// Rewards are fired without a request: the count goes up whether or not an action is waiting. Nine
// reports pass both milestones, 5 and 8, and go one beyond, so a milestone sent again at a higher
// count would show.
TEST_F(AdsTest, RewardMilestonesGoOutOncePerInstallation) {
    Boot(true);
    InitializeSdk();
    auto milestones = [&] {
        std::vector<std::string> out;
        // Keeps only names that begin with the prefix, since the rewards also send ad events.
        for (const auto& e : analytics.events)
            if (e.name.rfind("Feature_selected_", 0) == 0) out.push_back(e.name);
        return out;
    };
    for (int i = 0; i < 9; ++i) fake.rewardedReceivedReward.fire(kRewarded, {});
    EXPECT_EQ(Profile().Count_Ads_Reward, 9);
    EXPECT_EQ(milestones(), (std::vector<std::string>{"Feature_selected_Success_Reward_5",
                                                      "Feature_selected_Success_Reward_8"}));
    // The flags live in the settings and not in the profile, so resetting the profile's count does
    // not allow the milestones again.
    EXPECT_EQ(settings.GetInt("Feature_selected_Success_Reward_5"), 1);
    EXPECT_EQ(settings.GetInt("Feature_selected_Success_Reward_8"), 1);

    // A reset profile reaching 5 and 8 again sends nothing more.
    Profile().Count_Ads_Reward = 0;
    for (int i = 0; i < 8; ++i) fake.rewardedReceivedReward.fire(kRewarded, {});
    EXPECT_EQ(milestones().size(), 2u);
}

// The SDK object outlives the controller and can still report. The two seconds stepped afterwards
// would reveal a reload, due after one second, or a payout, due within a third of one.
TEST_F(AdsTest, SdkEventsAfterTheControllerIsGoneAreIgnored) {
    Boot(true);
    InitializeSdk();
    world->Destroy(ads->gameObject());
    Step(0.02);
    ASSERT_FALSE(AdsManager::instance);
    fake.interstitialDisplayed.fire(kInterstitial);
    fake.rewardedReceivedReward.fire(kRewarded, {});
    Step(2);
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(Profile().Count_Ads_Reward, 0);
}

TEST_F(AdsTest, InterstitialReportsInAnyOrderRunTheCompletionOnce) {
    // Each report sequence follows one shown interstitial; "timeout" waits out the time-out.
    struct Case {
        const char* name;
        std::vector<std::string> reports;
        int impressions;
    };
    // An impression is logged only when the display report comes first. A failure or the time-out
    // ends the request, and a later display finds nothing pending. Hiding alone does not end it,
    // so that row still relies on the time-out to run the action.
    const Case cases[] = {
        {"display", {"display"}, 1},
        {"display twice", {"display", "display"}, 1},
        {"failure then display", {"fail", "display"}, 0},
        {"display then failure", {"display", "fail"}, 1},
        {"failure twice", {"fail", "fail"}, 0},
        {"silence", {"timeout"}, 0},
        {"silence then a late display", {"timeout", "display", "fail"}, 0},
        {"hidden only", {"hidden", "timeout"}, 0},
    };
    Boot(true);
    InitializeSdk();
    Profile().Level_Unlock = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The ad shown in the previous row started an interval, which would refuse this request.
        ads->doneAdsInterval = true;
        fake.interstitialReady = true;
        analytics.events.clear();
        log.clear();
        runs = 0;
        ads->ShowAdUnit(Counter(), GlobalConstants::FORCEADS_NEXT_LEVEL);
        ASSERT_EQ(runs, 0);
        for (const auto& r : c.reports) {
            if (r == "display") fake.interstitialDisplayed.fire(kInterstitial);
            if (r == "fail") fake.interstitialDisplayFailed.fire(kInterstitial, 2);
            if (r == "hidden") fake.interstitialHidden.fire(kInterstitial);
            if (r == "timeout") Step(8.1);
        }
        Step(8.1);  // a stale time-out must not run anything either
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(analytics.named("ad_impression").size(), static_cast<size_t>(c.impressions));
    }
}

// With the game clock stopped, the action has not run at 7.9 s and has run at 8.1 s, so the
// time-out counts real seconds.
TEST_F(AdsTest, SilentInterstitialContinuesAfterEightRealSecondsAndLogsIt) {
    Boot(true);
    InitializeSdk();
    rc->ads_interval = 20;
    Profile().Level_Unlock = 5;
    fake.interstitialReady = true;
    world->time().timeScale = 0;  // real time: a paused game is not stuck either
    ads->ShowAdUnit(Counter(), GlobalConstants::FORCEADS_NEXT_LEVEL);
    Step(7.9);
    EXPECT_EQ(runs, 0);
    Step(0.2);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(log.contains("Interstitial reported neither display nor failure in 8 s"));
    EXPECT_EQ(AdStatus(), (std::vector<Pairs>{AdEvent("_force_ads", "next_level", "_fail")}));
    EXPECT_FALSE(ads->doneAdsInterval) << "the interval starts as after a failure to display";
    world->time().timeScale = 1;
    // The time-out fired about 0.1 s before the frozen step ended, yet the full second is still to
    // come. The wait before a reload therefore runs on game time, unlike the time-out.
    EXPECT_NEAR(SecondsUntil("loadInterstitial " + kInterstitial), 1.0, 0.05);
    Step(20);
    EXPECT_TRUE(ads->doneAdsInterval);
}

// Readiness is taken away after the boot. The impression must go out with its six parameters,
// while the ad_status event for the same display is dropped by LogEvent.
TEST_F(AdsTest, ImpressionIsLoggedWhileAnalyticsIsNotReady) {
    Boot(true);
    InitializeSdk();
    TrackerController::Instance()->firebaseIsReady = false;
    Profile().Level_Unlock = 5;
    fake.interstitialReady = true;
    ads->ShowAdUnit(Counter(), GlobalConstants::FORCEADS_NEXT_LEVEL);
    fake.interstitialDisplayed.fire(kInterstitial);
    auto impressions = analytics.named("ad_impression");
    ASSERT_EQ(impressions.size(), 1u);
    EXPECT_EQ(impressions[0]->parameters.size(), 6u);
    EXPECT_TRUE(AdStatus().empty()) << "ordinary reports still wait for the service";
}

// Reports arrive at 0, 0.1 and 1.1 s: the first starts the payout, the second falls into its wait
// and the third comes after it. Together they run the action once, and closing the video adds
// nothing.
TEST_F(AdsTest, RepeatedRewardReportsPayTheActionOnce) {
    Boot(true);
    InitializeSdk();
    fake.rewardedReady = true;
    ads->ShowRewardVideo(Counter(), GlobalConstants::REWARDADS_HINT);
    fake.rewardedReceivedReward.fire(kRewarded, {});
    Step(0.1);
    fake.rewardedReceivedReward.fire(kRewarded, {});
    Step(1);
    fake.rewardedReceivedReward.fire(kRewarded, {});
    fake.rewardedHidden.fire(kRewarded);
    Step(1);
    EXPECT_EQ(runs, 1);
    // A new video pays its own action once again.
    fake.rewardedReady = true;
    ads->ShowRewardVideo(Counter(), GlobalConstants::REWARD_x2GEM);
    fake.rewardedReceivedReward.fire(kRewarded, {});
    Step(0.5);
    EXPECT_EQ(runs, 2);
}

}  // namespace
