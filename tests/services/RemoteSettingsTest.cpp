/*
 * Tests remote settings at two levels. HttpRemoteConfigTest runs the desktop service against a
 * loopback server and checks values, ETag reuse, failure texts, the time-out and the minimum
 * interval. RemoteConfigFlowTest puts ScriptedRemoteConfig in its place and follows a fetch from
 * InitializeFirebase through the completion into the fields, the settings store, the launch count
 * and the load of GamePlay. The scripted answer has to be set before the frame or pump that
 * delivers it. Throttling follows clockSeconds and the flow tests follow Step, so neither waits in
 * real time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "app/GameManager.h"
#include "app/UserDataManager.h"
#include "base/GlobalConstants.h"
#include "platform/Log.h"
#include "platform/desktop/HttpRemoteConfig.h"
#include "save/FileIOHelper.h"
#include "services/RemoteConfigControl.h"
#include "services/ServiceTestWorld.h"
#include "support/ConfigServer.h"

namespace {

using platform::FetchFailureReason;
using platform::FetchTaskState;
using platform::LastFetchStatus;
using platform::desktop::HttpRemoteConfig;

// The desktop service against a real server on the loopback interface.
class HttpRemoteConfigTest : public ::testing::Test {
  protected:
    // Must stay above server, which is constructed from it: members are initialized in declaration
    // order.
    std::filesystem::path dir = MakeTempFolder();
    ConfigServer server{dir};
    // Moves only when a test changes it, so fetch times and throttle ends can be compared exactly.
    int64_t clockSeconds = 1'800'000'000;

    ~HttpRemoteConfigTest() override {
        // With an error_code a failed removal is reported rather than thrown; an exception leaving
        // a destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Objects built from these options share one folder, which lets a second object in the same
    // test play the part of the next launch.
    HttpRemoteConfig::Options Options(const std::string& url) {
        HttpRemoteConfig::Options o;
        o.url = url;
        o.folder = dir;
        o.totalTimeoutMs = 3000;
        // Reads the member at each call, so a service that already exists sees later changes to
        // clockSeconds.
        o.now = [this] { return clockSeconds; };
        return o;
    }
    // Fetches and waits for the continuation; returns the task state it reported.
    static FetchTaskState Fetch(HttpRemoteConfig& config) {
        // Stays empty if the continuation never runs. The Canceled returned in that case is a
        // state no test of this fixture expects.
        std::optional<FetchTaskState> state;
        // Set before the fetch, so that a failed one still leaves 20 to be read for ads_interval.
        config.setDefaults({{"ads_interval", 20}, {"banner_enable", 0}});
        // The continuation writes to a local variable by reference, so waitForFetch has to come
        // before this function returns.
        config.fetch(0, [&](FetchTaskState s) { state = s; });
        config.waitForFetch();
        EXPECT_TRUE(state.has_value()) << "the continuation did not run";
        config.activate();
        return state.value_or(FetchTaskState::Canceled);
    }
    // Lists the HTTP statuses the server has answered for a path, oldest first, taken from its own
    // count at /stats. A path nobody asked for gives an empty list.
    std::vector<int> Asked(const std::string& path) {
        auto doc = nlohmann::json::parse(ConfigServer::Get(server.url("/stats")));
        return doc.contains(path) ? doc[path].get<std::vector<int>>() : std::vector<int>{};
    }
};

TEST_F(HttpRemoteConfigTest, ADocumentIsReadAndAnUnchangedOneCostsOneSmallAnswer) {
    server.setDocument(R"({"ads_interval": 45.9, "startapp_enable": 1, "note": "text"})");
    {
        // Destroyed at the end of this block, before the next object is made, so the ETag and the
        // values have to survive in the shared folder.
        HttpRemoteConfig config(Options(server.url("/doc")));
        EXPECT_EQ(Fetch(config), FetchTaskState::Completed);
        EXPECT_EQ(config.info().lastFetchStatus, LastFetchStatus::Success);
        EXPECT_EQ(config.info().fetchTime, clockSeconds);
        // The service keeps the fraction; cutting 45.9 down to 45 is left to RemoteConfigControl,
        // as the flow test below shows.
        EXPECT_DOUBLE_EQ(config.getDouble("ads_interval"), 45.9);
        EXPECT_DOUBLE_EQ(config.getDouble("startapp_enable"), 1);
        // A key the server does not hold, or holds as text, reads as its default.
        EXPECT_DOUBLE_EQ(config.getDouble("banner_enable"), 0);
        // Fetch sets no default for this key, so the text value falls through to 0.
        EXPECT_DOUBLE_EQ(config.getDouble("note"), 0);
    }
    // The next launch asks with the ETag; the server answers 304 and the values stay.
    HttpRemoteConfig next(Options(server.url("/doc")));
    EXPECT_EQ(Fetch(next), FetchTaskState::Completed);
    EXPECT_DOUBLE_EQ(next.getDouble("ads_interval"), 45.9);
    EXPECT_EQ(Asked("/doc"), (std::vector<int>{200, 304}));

    // A changed document is downloaded whole.
    server.setDocument(R"({"ads_interval": 12})");
    HttpRemoteConfig third(Options(server.url("/doc")));
    EXPECT_EQ(Fetch(third), FetchTaskState::Completed);
    EXPECT_DOUBLE_EQ(third.getDouble("ads_interval"), 12);
    EXPECT_EQ(Asked("/doc"), (std::vector<int>{200, 304, 200}));
}

TEST_F(HttpRemoteConfigTest, BadAnswersAreFailedFetchesThatSayWhy) {
    std::string missingFile = "file://" + (dir / "absent.json").string();
    struct Case {
        std::string url;
        std::string served;  // document at /doc
        std::string why;     // part of the failure text
    } cases[] = {
        {server.url("/doc"), "this is not json", "not JSON"},
        {server.url("/doc"), "[1, 2, 3]", "not a JSON object"},
        {server.url("/big"), "{}", "larger than 65536 bytes"},
        {server.url("/status/500"), "{}", "HTTP status 500"},
        {server.url("/status/404"), "{}", "HTTP status 404"},
        {server.url("/to-file"), "{}", "download failed"},
        {missingFile, "{}", "download failed"},
        {"ftp://127.0.0.1/doc", "{}", "unsupported URL scheme 'ftp'"},
        {"", "{}", "no source"},
    };
    for (const auto& c : cases) {
        server.setDocument(c.served);
        // Removes whatever an earlier case may have cached, so the 20 checked below can come only
        // from the defaults.
        std::filesystem::remove(dir / "remote-config.json");
        HttpRemoteConfig config(Options(c.url));
        EXPECT_EQ(Fetch(config), FetchTaskState::Faulted) << c.url;
        EXPECT_EQ(config.info().lastFetchStatus, LastFetchStatus::Failure) << c.url;
        EXPECT_EQ(config.info().lastFetchFailureReason, FetchFailureReason::Error) << c.url;
        EXPECT_NE(config.info().failureText.find(c.why), std::string::npos)
            << c.url << ": " << config.info().failureText;
        EXPECT_DOUBLE_EQ(config.getDouble("ads_interval"), 20) << c.url << " left the defaults";
    }
    // The redirect to another scheme was refused, not followed.
    EXPECT_EQ(Asked("/to-file"), (std::vector<int>{302}));
}

TEST_F(HttpRemoteConfigTest, AServerThatNeverAnswersEndsInTheTimeOut) {
    auto o = Options(server.url("/hang"));
    o.totalTimeoutMs = 400;
    HttpRemoteConfig config(o);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Fetch(config), FetchTaskState::Faulted);
    auto took = std::chrono::steady_clock::now() - start;
    // The limit is 400 ms; the rest of the three seconds is slack for a slow machine.
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_NE(config.info().failureText.find("Timeout"), std::string::npos)
        << config.info().failureText;
}

TEST_F(HttpRemoteConfigTest, TheMinimumIntervalAnswersAsThrottled) {
    server.setDocument(R"({"ads_interval": 33})");
    auto o = Options(server.url("/doc"));
    o.minimumFetchIntervalSeconds = 3600;
    {
        HttpRemoteConfig config(o);
        EXPECT_EQ(Fetch(config), FetchTaskState::Completed);
    }
    // Only 60 of the 3600 seconds have passed, so the next fetch falls inside the interval.
    clockSeconds += 60;
    HttpRemoteConfig soon(o);
    EXPECT_EQ(Fetch(soon), FetchTaskState::Faulted);
    EXPECT_EQ(soon.info().lastFetchFailureReason, FetchFailureReason::Throttled);
    // The interval counts from the successful fetch, not from the refused one: 1,800,000,060 - 60
    // + 3600 = 1,800,003,600.
    EXPECT_EQ(soon.info().throttledEndTime, clockSeconds - 60 + 3600);
    EXPECT_EQ(Asked("/doc").size(), 1u) << "a throttled fetch asks no server";

    // The clock now stands at 1,800,003,660, a minute past the end of the interval.
    clockSeconds += 3600;
    HttpRemoteConfig later(o);
    EXPECT_EQ(Fetch(later), FetchTaskState::Completed);
}

// A service whose every answer the test sets.
class ScriptedRemoteConfig final : public platform::RemoteConfig {
  public:
    std::map<std::string, double> values;
    platform::ConfigInfo fetchInfo;
    FetchTaskState state = FetchTaskState::Completed;
    std::vector<std::pair<std::string, int>> defaults;
    std::function<void(FetchTaskState)> pending;
    int fetches = 0;

    void setDefaults(const std::vector<std::pair<std::string, int>>& d) override { defaults = d; }
    // Only stores the continuation; nothing is reported until pump runs. A second fetch before
    // that replaces the first continuation.
    void fetch(int, std::function<void(FetchTaskState)> done) override {
        ++fetches;
        pending = std::move(done);
    }
    void pump() override {
        // Empties pending before the call, so a fetch started from inside the continuation is
        // kept, and a further pump without a new fetch does nothing.
        if (auto done = std::exchange(pending, nullptr)) done(state);
    }
    bool activate() override { return true; }
    platform::ConfigInfo info() const override { return fetchInfo; }
    double getDouble(const std::string& key) const override {
        // A fetched value wins over a default, and a key with neither reads as 0, the same order
        // the tests above expect of the desktop service.
        if (auto it = values.find(key); it != values.end()) return it->second;
        for (const auto& [k, v] : defaults)
            if (k == key) return v;
        return 0;
    }
};

class RemoteConfigFlowTest : public GameStartTestWorld {
  protected:
    ScriptedRemoteConfig service;
    RemoteConfigControl* rc = nullptr;

    void SetUp() override {
        // Comes first because it loads the profile that profile() hands out and registers the
        // GamePlay scene that writes to loads.
        StartGame();
        rc = Make<RemoteConfigControl>("RemoteConfigControl");
        RemoteConfigControl::service = &service;
        // Ready from the start; its dependency check stays unanswered, so each test drives
        // InitializeFirebase itself.
        Make<TrackerController>("TrackerController")->firebaseIsReady = true;
    }
    UserData& profile() { return *UserDataManager::Instance().GetService(); }
    // Starts a fetch and runs two frames of 0.02 s. The completion arrives during those frames,
    // since nothing here calls pump directly.
    void Run() {
        rc->InitializeFirebase();
        Step(0.04);
    }
};

TEST_F(RemoteConfigFlowTest, FetchedNumbersAreTruncatedSaturatedAndCached) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Conversion cuts toward zero: -2.9 gives -2, not -3, and 45.9 gives 45. Both 1e12 and -1e12
    // lie outside 32 bits and stop at the nearer limit, while 2147483647.5 ends at the largest
    // int. NaN fails every range comparison and has no integer value, so it needs a case of its
    // own.
    service.values = {{"fullads_enable", -2.9},
                      {"ads_interval", 45.9},
                      {"banner_enable", 1e12},
                      {"startapp_enable", -1e12},
                      {"time_load_startapp", nan},
                      {"first_10_level", 0},
                      {"level_turn_on_wifi", 2147483647.5}};
    service.fetchInfo.lastFetchStatus = platform::LastFetchStatus::Success;
    Run();
    EXPECT_EQ(rc->fullads_enable, -2);
    EXPECT_EQ(rc->ads_interval, 45);
    EXPECT_EQ(rc->banner_enable, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(rc->startapp_enable, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(rc->time_load_startapp, 6) << "NaN keeps the cached value";
    EXPECT_EQ(rc->level_turn_on_wifi, std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(
        log.contains("Remote setting banner_enable is outside the 32-bit range; now 2147483647"));
    EXPECT_TRUE(log.contains("Remote setting time_load_startapp is not a number; kept 6"));
    EXPECT_EQ(settings.GetInt("ads_interval"), 45);
    EXPECT_TRUE(rc->isDataFetched);
    EXPECT_TRUE(GameManager::Instance()->loadRemoveConfigSuccess);
    // The next fetch hands the cached values over as defaults, in their order.
    service.values.clear();
    // No frame follows, so this fetch is never answered; only the defaults handed over with it
    // matter.
    rc->InitializeFirebase();
    // The list is a vector, so order counts too: first_10_level comes before level_turn_on_wifi.
    // The smallest int is written as a subtraction because 2147483648 does not fit an int before
    // the minus applies.
    EXPECT_EQ(service.defaults,
              (std::vector<std::pair<std::string, int>>{{"fullads_enable", -2},
                                                        {"banner_enable", 2147483647},
                                                        {"startapp_enable", -2147483647 - 1},
                                                        {"ads_interval", 45},
                                                        {"time_load_startapp", 6},
                                                        {"first_10_level", 0},
                                                        {"level_turn_on_wifi", 2147483647}}));
}

TEST_F(RemoteConfigFlowTest, FailedFetchesLogWhyWriteNoKeyAndStillEnterPlay) {
    struct Case {
        platform::ConfigInfo info;
        FetchTaskState state;
        std::vector<std::string> lines;
    };
    // 1798041600 counts seconds since 1970 in UTC and is the 12/23/2026 16:00:00 expected in the
    // log line below.
    platform::ConfigInfo throttled{platform::LastFetchStatus::Failure,
                                   platform::FetchFailureReason::Throttled, 1798041600, 0, ""};
    platform::ConfigInfo error{platform::LastFetchStatus::Failure,
                               platform::FetchFailureReason::Error, 0, 0, "HTTP status 500"};
    platform::ConfigInfo pending{platform::LastFetchStatus::Pending,
                                 platform::FetchFailureReason::Invalid, 0, 0, ""};
    Case cases[] = {
        {throttled,
         FetchTaskState::Faulted,
         {"Fetch encountered an error.", "Fetch throttled until 12/23/2026 16:00:00"}},
        {error,
         FetchTaskState::Faulted,
         {"Fetch encountered an error.", "Fetch failed for unknown reason",
          "Remote settings: HTTP status 500"}},
        {pending,
         FetchTaskState::Canceled,
         {"Fetch canceled.", "Latest Fetch call still pending."}},
    };
    for (const auto& c : cases) {
        // All cases share one world, so lines and loads left by the case before must not satisfy
        // this one.
        log.clear();
        loads.clear();
        service.fetchInfo = c.info;
        service.state = c.state;
        // Set again for each case because Run raises it: 4 becomes 5 although the fetch failed.
        profile().Count_Play_Game = 4;
        Run();
        for (const auto& line : c.lines) EXPECT_TRUE(log.contains(line)) << line;
        // A failed fetch must not store the defaults as if they had been fetched.
        for (const char* key :
             {"fullads_enable", "banner_enable", "startapp_enable", "ads_interval",
              "time_load_startapp", "first_10_level", "level_turn_on_wifi"})
            EXPECT_FALSE(settings.HasKey(key)) << key;
        EXPECT_EQ(profile().Count_Play_Game, 5);
        EXPECT_EQ(loads, (std::vector<std::string>{"GamePlay"})) << "entered at once";
    }
}

TEST_F(RemoteConfigFlowTest, AFirstLaunchReportsFiveUserPropertiesAndEntersAtOnce) {
    // Any count of zero or less is treated as a first launch, so -3 takes the same path as 0 and
    // merely becomes -2.
    for (int before : {0, -3}) {
        analytics.properties.clear();
        loads.clear();
        profile().Count_Play_Game = before;
        service.fetchInfo.lastFetchStatus = platform::LastFetchStatus::Success;
        // Even with the start-of-app ad switched on in the cache, a first launch goes straight
        // into play.
        settings.SetInt("startapp_enable", 1);
        rc->InitializeFirebase();
        // GamePlay was asked for inside the completion, before any wait.
        service.pump();
        EXPECT_EQ(profile().Count_Play_Game, before + 1);
        EXPECT_EQ(analytics.properties,
                  (std::vector<std::pair<std::string, std::string>>{{"time_play", "0"},
                                                                    {"hard_currency_current", "0"},
                                                                    {"unlock_level", "0"},
                                                                    {"durable_count_hint", "0"},
                                                                    {"last_force_ads", "none"}}));
        // The load requested during pump is carried out by the following frames, so loads can be
        // checked only after them.
        Step(0.04);
        EXPECT_EQ(loads, (std::vector<std::string>{"GamePlay"})) << before;
        // Reads the file back from the data folder, which shows that the new count reached the
        // disk and not just the profile in memory.
        EXPECT_EQ(
            FileIOHelper::Instance().ReadFile((dir / "GameData.dat").string()).Count_Play_Game,
            before + 1)
            << "the launch count is saved";
    }
}

TEST_F(RemoteConfigFlowTest, ALaterLaunchWaitsThenAsksForTheStartOfAppInterstitial) {
    // Covers the default wait, a negative one, which counts as 6 seconds, and a shorter one.
    for (int wait : {6, -1, 3}) {
        loads.clear();
        analytics.properties.clear();
        // A successful fetch in the pass before has set this flag; clearing it makes each pass
        // start like a launch whose settings have not arrived.
        GameManager::Instance()->loadRemoveConfigSuccess = false;
        // A count above zero makes this a later launch, which reports only unlock_level instead of
        // the five first-launch properties.
        profile().Count_Play_Game = 2;
        profile().Level_Unlock = 5;
        service.values = {{"startapp_enable", 1}, {"time_load_startapp", wait}};
        service.fetchInfo.lastFetchStatus = platform::LastFetchStatus::Success;
        std::vector<std::string> asked;
        std::function<void()> adDone;
        // Keeps the completion instead of running it, so the test decides when the ad ends and can
        // see play being held back until then.
        RemoteConfigControl::showStartAds = [&](std::function<void()> done, const std::string& p) {
            asked.push_back(p);
            adDone = std::move(done);
        };
        rc->InitializeFirebase();
        // One frame is enough to deliver the completion, and the wait runs from about here.
        Step(0.02);
        EXPECT_EQ(analytics.properties,
                  (std::vector<std::pair<std::string, std::string>>{{"unlock_level", "5"}}));
        float seconds = wait < 0 ? 6.0f : static_cast<float>(wait);
        // Brackets the moment of the request. With a wait of 3, nothing may be asked by 2.92 s
        // after InitializeFirebase, and the ad must have been asked for by 3.12 s.
        Step(seconds - 0.1);
        EXPECT_TRUE(asked.empty()) << "asked before the wait of " << wait;
        Step(0.2);
        // Has to stop the test on a mismatch: without a request adDone is empty, and calling it
        // below would throw.
        ASSERT_EQ(asked, (std::vector<std::string>{"start_app"})) << wait;
        Step(0.1);
        EXPECT_TRUE(loads.empty()) << "play waits for the interstitial";
        adDone();
        Step(0.04);
        EXPECT_EQ(loads, (std::vector<std::string>{"GamePlay"}));
    }
}

}  // namespace
