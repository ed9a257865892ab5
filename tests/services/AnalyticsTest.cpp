/*
 * Checks what reaches the analytics service when the game reports something. FireBaseController
 * turns a call into a record or a plain event, TrackerController turns the record into
 * "name=value" parameters, and the fake service keeps the result in analytics.events or
 * analytics.properties. The first fixture raises the tracker's readiness flag by hand, so its
 * tests see the reporting path alone. The second leaves the flag to the dependency check, whose
 * answer crosses the main-thread dispatcher and then decides how play begins. Time moves only
 * through Step, so nothing that waits for a frame happens before it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameManager.h"
#include "app/UserDataManager.h"
#include "base/GlobalConstants.h"
#include "platform/Log.h"
#include "services/CallBackMainThreadBack.h"
#include "services/EventRecords.h"
#include "services/FireBaseController.h"
#include "services/RemoteConfigControl.h"
#include "services/ServiceTestWorld.h"
#include "services/TrackerController.h"

namespace {

using Pairs = std::vector<std::string>;

class AnalyticsTest : public ServiceTestWorld {
  protected:
    // Both pointers are borrowed: the objects belong to the world, so a pointer is dead once its
    // object is destroyed there.
    FireBaseController* fb = nullptr;
    TrackerController* tracker = nullptr;

    void SetUp() override {
        LoadProfile();
        fb = Make<FireBaseController>("FireBaseController");
        tracker = Make<TrackerController>("TrackerController");
        // Stands in for the dependency check. Without it the gated reports would be dropped and
        // the tests would find no events.
        tracker->firebaseIsReady = true;
    }
    // Expects exactly one recorded event and returns it. A wrong count fails the test without
    // stopping it, and with no event the static blank record is returned, so callers can still
    // read name and pairs. The reference points into analytics.events, so it must not be kept
    // across a clear or another report.
    const RecordedEvent& OnlyEvent() {
        EXPECT_EQ(analytics.events.size(), 1u);
        static RecordedEvent none;
        return analytics.events.empty() ? none : analytics.events.back();
    }
};

TEST_F(AnalyticsTest, LevelRecordsBecomeParametersInFieldOrder) {
    fb->LogEventLevelStart(12);
    EXPECT_EQ(OnlyEvent().name, "level_status");
    EXPECT_EQ(OnlyEvent().pairs(), (Pairs{"action_name=_start", "level=12"}));

    // OnlyEvent demands a count of one, so the list is emptied before each further report.
    analytics.events.clear();
    fb->LogEventLevelEnd(7, true, 12.5f);
    // The order is part of the check, because pairs are compared as a list: use_help sits before
    // level although the call passes the level first. The bool becomes _yes or _no, and 12.5f
    // becomes "12.5".
    EXPECT_EQ(OnlyEvent().pairs(),
              (Pairs{"action_name=_finish", "use_help=_yes", "level=7", "duration=12.5"}));

    analytics.events.clear();
    fb->LogEventLevelEnd(40, false, 3.0f);
    // A whole number of seconds loses its fraction: 3.0f is sent as "3", not "3.0".
    EXPECT_EQ(OnlyEvent().pairs(),
              (Pairs{"action_name=_finish", "use_help=_no", "level=40", "duration=3"}));
}

TEST_F(AnalyticsTest, AdStatusLeavesOutAnUnknownPlacementAndReadsTheNetwork) {
    // The ad report takes no level argument. It reads this value from the user data, which is why
    // each case below expects level_playing=23.
    UserDataManager::Instance().GetService()->Level_Last_Play = 23;
    struct Case {
        platform::NetworkReachability network;
        std::string placement;
        Pairs expected;
    };
    using N = platform::NetworkReachability;
    // Wi-Fi and carrier data both give status_internet=_yes, and NotReachable gives _no. The empty
    // placement in the last case removes status_Ad_position altogether, leaving four parameters
    // instead of five, rather than sending it with an empty value.
    const Case cases[] = {
        {N::ViaLocalAreaNetwork,
         "next_level",
         {"action_name=_force_ads", "status_Ad_position=next_level", "status_result=_fail",
          "status_internet=_yes", "level_playing=23"}},
        {N::ViaCarrierDataNetwork,
         "ads_hint",
         {"action_name=_force_ads", "status_Ad_position=ads_hint", "status_result=_fail",
          "status_internet=_yes", "level_playing=23"}},
        {N::NotReachable,
         "",
         {"action_name=_force_ads", "status_result=_fail", "status_internet=_no",
          "level_playing=23"}},
    };
    for (const auto& c : cases) {
        analytics.events.clear();
        device.network = c.network;
        fb->LogEventAds(Feature_AD_STATUS::ACTION_NAME::_force_ads, c.placement,
                        Feature_AD_STATUS::STATUS_RESULT::_fail);
        EXPECT_EQ(OnlyEvent().name, "ad_status");
        EXPECT_EQ(OnlyEvent().pairs(), c.expected) << c.placement;
    }
}

TEST_F(AnalyticsTest, TextEqualToTheAbsenceMarkerIsLeftOutLikeAnAbsentField) {
    // The record is filled by hand and handed straight to the tracker, so the rule is tested where
    // records become parameters and not in the facade.
    Feature_AD_STATUS record;
    record.action_name = Feature_AD_STATUS::ACTION_NAME::_ads_reward;
    record.status_Ad_position = "NONE";
    record.status_result = Feature_AD_STATUS::STATUS_RESULT::_succeed;
    record.level_playing = "none";  // only the exact text is the marker
    tracker->LogEvent(record);
    // status_Ad_position is gone because its text was "NONE", while the lower-case "none" in
    // level_playing went out as ordinary text.
    EXPECT_EQ(OnlyEvent().pairs(),
              (Pairs{"action_name=_ads_reward", "status_result=_succeed", "level_playing=none"}));
}

// Readiness gates level, ad and plain events as well as user properties. A caller gets no sign
// that a report was lost.
TEST_F(AnalyticsTest, ReportsAreDroppedNotQueuedWhileTheServiceIsNotReady) {
    tracker->firebaseIsReady = false;
    fb->LogEventLevelStart(1);
    fb->LogEventLevelEnd(1, false, 2.0f);
    fb->LogEventAds(Feature_AD_STATUS::ACTION_NAME::_ads_reward, "ads_hint",
                    Feature_AD_STATUS::STATUS_RESULT::_fail);
    fb->LogEvent("Unlock_Level_30");
    fb->LogUserProperties(USER_PROPERTIES_TYPE::unlock_level, "4");
    EXPECT_TRUE(analytics.events.empty());
    EXPECT_TRUE(analytics.properties.empty());

    // Milestones are not gated.
    fb->LogEventCPA(ML_EVENT_TYPE::Feature_selected_End_7_Ads_Gem);
    // Stops the test here on a wrong count, since the next lines index into the list.
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0].name, "Feature_selected_End_7_Ads_Gem");
    EXPECT_TRUE(analytics.events[0].parameters.empty());

    // Becoming ready later does not bring back what was dropped.
    tracker->firebaseIsReady = true;
    fb->LogEvent("Unlock_Level_50");
    // Two means the milestone and this new event. Had the four earlier events been queued, the
    // count would be 6.
    ASSERT_EQ(analytics.events.size(), 2u);
    EXPECT_EQ(analytics.events[1].name, "Unlock_Level_50");
}

// The enumerator's own name is the key sent to the service, so renaming an enumerator changes the
// reported property. Values pass through as given, including "0" and the lower-case "none", and
// the calls keep their order.
TEST_F(AnalyticsTest, UserPropertiesGoOutByEnumeratorName) {
    fb->LogUserProperties(USER_PROPERTIES_TYPE::hard_currency_current, "0");
    fb->LogUserProperties(USER_PROPERTIES_TYPE::last_force_ads, "none");
    EXPECT_EQ(analytics.properties,
              (std::vector<std::pair<std::string, std::string>>{{"hard_currency_current", "0"},
                                                                {"last_force_ads", "none"}}));
}

TEST_F(AnalyticsTest, WithNoServiceWiredReportsGoNowhere) {
    // The tracker is still marked ready, so the null service pointer alone has to stop these
    // calls. That includes the milestone, which the readiness gate would let through.
    TrackerController::analytics = nullptr;
    fb->LogEventLevelStart(3);
    fb->LogEventCPA(ML_EVENT_TYPE::Feature_selected_Login_Day_3);
    fb->LogUserProperties(USER_PROPERTIES_TYPE::time_play, "1");
    fb->LogEvent("Unlock_Level_30");
    EXPECT_TRUE(analytics.events.empty());
    EXPECT_TRUE(analytics.properties.empty());
}

TEST_F(AnalyticsTest, TrackerLookupFollowsTheLiveController) {
    EXPECT_EQ(TrackerController::Instance(), tracker);
    // A second controller gives way to the first.
    auto* second = Make<TrackerController>("second");
    // Runs a frame before looking again, so the check covers the state after the newcomer has had
    // its chance to take over.
    Step(0.02);
    EXPECT_EQ(TrackerController::Instance(), tracker);
    EXPECT_EQ(world->FindObjectOfType<TrackerController>(), tracker);
    (void)second;

    // Once the controller is gone, lookups find none and reports are dropped.
    world->Destroy(tracker->gameObject());
    // The lookup is checked after a frame has passed over the destruction. From here on the
    // tracker pointer must not be used.
    Step(0.02);
    EXPECT_EQ(TrackerController::Instance(), nullptr);
    fb->LogEventLevelStart(2);
    // A milestone skips the readiness gate but still needs a live controller, so it is lost here
    // too.
    fb->LogEventCPA(ML_EVENT_TYPE::Feature_selected_Login_Day_5);
    EXPECT_TRUE(analytics.events.empty());
}

TEST_F(AnalyticsTest, FacadeRemembersTheGameTimeItWasCreatedAt) {
    // Moves the game clock off zero first; otherwise a facade that never recorded the time could
    // pass with its zero.
    Step(1.0);
    auto* later = world->CreateGameObject("late")->AddComponent<FireBaseController>();
    EXPECT_NEAR(later->timeInGame, world->time().time, 1e-6);
    EXPECT_GT(later->timeInGame, 0.9f);
    // Creating a later facade must not redirect callers that go through the static instance.
    EXPECT_EQ(FireBaseController::instance.get(), fb) << "the first facade stays the instance";
}

// Pins the text that numbers take in reports. A change of format would split one value into two
// spellings in the collected data.
TEST(EventTextForms, FloatsUseSevenSignificantDigitsInGeneralForm) {
    struct Case {
        float value;
        const char* text;
    };
    // With seven digits, 1234567.8 rounds to 1234568 and still fits in plain form, while 12345678
    // needs eight and turns into 1.234568E+07. At the small end 0.0001 stays plain and 0.00001
    // becomes 1E-05. Trailing zeros are cut, so 3.0 gives "3".
    const Case cases[] = {
        {0.0f, "0"},
        {3.0f, "3"},
        {12.5f, "12.5"},
        {0.1f, "0.1"},
        {1.0f / 3, "0.3333333"},
        {1234567.8f, "1234568"},
        {12345678.0f, "1.234568E+07"},
        {0.00001f, "1E-05"},
        {0.0001f, "0.0001"},
        {-2.25f, "-2.25"},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatText(c.value), c.text) << c.value;
    EXPECT_EQ(IntText(12), "12");
    EXPECT_EQ(IntText(-3), "-3");
}

}  // namespace

namespace {

// The tracker's own start: the dependency check, answered on a worker thread, reaches the main
// thread through the dispatcher and decides the road into play.
class TrackerReadinessTest : public GameStartTestWorld {
  protected:
    TrackerController* tracker = nullptr;

    void SetUp() override {
        // Must be set before the tracker starts, because the tracker passes it on as the analytics
        // user id.
        device.uniqueIdentifier = "install-1234";
        StartGame();
        Make<RemoteConfigControl>("RemoteConfigControl");
        tracker = Make<TrackerController>("TrackerController");
        Step(0.02);  // first frame: the check is asked for
    }
};

TEST_F(TrackerReadinessTest, AnAvailableAnswerMakesItReadyOnTheMainThreadAndStartsTheFetch) {
    EXPECT_EQ(analytics.userId, "install-1234") << "the user id is set before readiness";
    EXPECT_TRUE(CallBackMainThreadBack::IsActive());
    // Delivers the worker's reply. The flag and the log stay unchanged until a frame drains the
    // dispatcher, which keeps game state off the worker thread.
    analytics.answer(platform::DependencyStatus::Available);
    EXPECT_FALSE(tracker->firebaseIsReady) << "the answer waits for the next frame";
    EXPECT_FALSE(log.contains("RemoteConfig configured and ready!"));
    Step(0.02);
    EXPECT_TRUE(tracker->firebaseIsReady);
    EXPECT_TRUE(log.contains("RemoteConfig configured and ready!"));
    EXPECT_TRUE(RemoteConfigControl::instance->isFirebaseInitialized);
    // The scene load comes later than readiness, so more time has to pass before it can be seen.
    Step(0.04);
    EXPECT_EQ(loads, (std::vector<std::string>{"GamePlay"}));
}

TEST_F(TrackerReadinessTest, AnyOtherAnswerLogsItAndStartsPlayWithoutTheServices) {
    // Puts a recognisable number in the stored settings before the answer, so finding 41 later
    // proves that the cached value was loaded without a fetch.
    settings.SetInt("ads_interval", 41);
    analytics.answer(platform::DependencyStatus::UnavailableUpdateRequired);
    Step(0.06);
    EXPECT_FALSE(tracker->firebaseIsReady);
    EXPECT_TRUE(
        log.contains("Could not resolve all Firebase dependencies: UnavailableUpdateRequired"));
    EXPECT_FALSE(log.contains("Fetching data..."));
    EXPECT_FALSE(RemoteConfigControl::instance->isFirebaseInitialized);
    EXPECT_EQ(RemoteConfigControl::instance->ads_interval, 41) << "the cache is read";
    // The failure road still counts as a game played, just as it still loads GamePlay.
    EXPECT_EQ(UserDataManager::Instance().GetService()->Count_Play_Game, 1);
    EXPECT_EQ(loads, (std::vector<std::string>{"GamePlay"}));
}

TEST_F(TrackerReadinessTest, AnAnswerWithNoDispatcherAliveIsDropped) {
    world->Destroy(CallBackMainThreadBack::instance->gameObject());
    // Lets the destruction take effect before the answer arrives, so no dispatcher is left to
    // carry it.
    Step(0.02);
    analytics.answer(platform::DependencyStatus::Available);
    Step(0.1);
    EXPECT_FALSE(tracker->firebaseIsReady);
    // The road into play hangs on the answer being handled on the main thread, so no scene is
    // loaded either.
    EXPECT_TRUE(loads.empty());
}

}  // namespace
