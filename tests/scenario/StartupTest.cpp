// The road from the first scene into play, with the services for real: the readiness check
// answered on a worker thread, the dispatcher, a fetch from a server on 127.0.0.1, "GamePlay".
#include <chrono>
#include <mutex>
#include <thread>

#include "GameFixture.h"
#include "app/Splash.h"
#include "platform/Analytics.h"
#include "platform/desktop/HttpRemoteConfig.h"
#include "platform/ui/UI.h"
#include "support/ConfigServer.h"

namespace scenario {
namespace {

// Answers the dependency check from a worker thread and records what reaches the service.
class ThreadedAnalytics final : public platform::Analytics {
  public:
    // Set it before the launch: the worker reads it when it answers.
    platform::DependencyStatus status = platform::DependencyStatus::Available;
    std::vector<std::string> events;
    std::vector<std::pair<std::string, std::string>> properties;
    // Written before done is called, so it is set by the time the game acts on the answer.
    std::thread::id answeredOn;

    ~ThreadedAnalytics() override {
        // Destroying a std::thread that is still joinable ends the process, and the worker uses
        // this object, so it has to finish first.
        if (worker_.joinable()) worker_.join();
    }
    void logEvent(const std::string& name,
                  const std::vector<platform::AnalyticsParameter>&) override {
        events.push_back(name);
    }
    void setUserProperty(const std::string& name, const std::string& value) override {
        properties.emplace_back(name, value);
    }
    void setUserId(const std::string&) override {}
    void checkAndFixDependencies(std::function<void(platform::DependencyStatus)> done) override {
        // Each launch asks again. Assigning over a joinable thread would end the process, so the
        // previous worker is joined first.
        if (worker_.joinable()) worker_.join();
        // The callback is moved into the thread because this call returns before the answer is
        // given.
        worker_ = std::thread([this, done = std::move(done)] {
            answeredOn = std::this_thread::get_id();
            done(status);
        });
    }

  private:
    std::thread worker_;
};

class StartupTest : public GameFixture {
  protected:
    // Declared ahead of server, which is built from it; members are initialised in the order of
    // declaration.
    std::filesystem::path serverDir = makeTempFolder("quillora-server");
    ConfigServer server{serverDir};
    ThreadedAnalytics analytics;
    std::unique_ptr<platform::desktop::HttpRemoteConfig> config;
    platform::LogCapture log;
    // Read by Begin, so a test that wants another limit must change it before launching.
    long totalTimeoutMs = 3000;

    StartupTest() {
        // Starts with no cached settings, so values come from the server or the defaults unless a
        // test puts some in.
        remoteCache.clear();
        options.analytics = &analytics;
    }
    ~StartupTest() override {
        // The error_code form does not throw on a failed removal, which matters inside a
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(serverDir, ec);
    }
    // Starts the game with the service fetching from `path` on the server, and runs frames
    // until the play scene is up or `realSeconds` have passed.
    bool Launch(const std::string& path, double realSeconds = 5) {
        Begin(path);
        return RunUntilPlaying(realSeconds);
    }
    // Starts a launch without waiting for play, for tests that look at the splash or at the moment
    // of the fetch. Every launch gets a new service object on the same data folder, so what one
    // run passes to the next goes through files.
    void Begin(const std::string& path) {
        platform::desktop::HttpRemoteConfig::Options o;
        o.url = server.url(path);
        o.folder = dataFolder();
        o.totalTimeoutMs = totalTimeoutMs;
        // Destroys the old service before the new one is built. Assigning alone would build the
        // new one first and leave two on the same folder for a moment.
        config.reset();
        config = std::make_unique<platform::desktop::HttpRemoteConfig>(o);
        // The pointer is new on every launch, so it must be set again before start().
        options.remoteConfig = config.get();
        start();
    }
    bool RunUntilPlaying(double realSeconds) {
        // The limit is in real time, because the worker thread and the download do not follow game
        // time. The short sleep in the loop leaves them room to run.
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!playing() && std::chrono::steady_clock::now() < end) {
            step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        step(2);
        return playing();
    }
    // Quits the running game before starting the next. A failed ASSERT here returns from this
    // helper only, not from the test that called it.
    void Relaunch(const std::string& path, double realSeconds = 5) {
        world().ApplicationQuit();
        ASSERT_TRUE(Launch(path, realSeconds));
    }
    // Returns the status codes the server has recorded for a path, in order, such as 200 then 304.
    // A path with no record gives an empty list.
    std::vector<int> Asked(const std::string& path) {
        auto doc = nlohmann::json::parse(ConfigServer::Get(server.url("/stats")));
        return doc.contains(path) ? doc[path].get<std::vector<int>>() : std::vector<int>{};
    }
    bool Logged(const std::string& line) const { return log.contains(line); }
};

TEST_F(StartupTest, TheWholeRoadIntoPlay) {
    server.setDocument(R"({"ads_interval": 45.9, "banner_enable": 0, "level_turn_on_wifi": 30})");
    Begin("/doc");
    // The splash shows the version while the services come up.
    step();
    auto* splash = world().FindObjectOfType<Splash>();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->textVersion->text, "VERSION - 1.0.0");
    EXPECT_FALSE(playing());
    ASSERT_TRUE(RunUntilPlaying(5));
    // A default thread id stands for no thread, so this shows that the check was answered at all;
    // the next line shows that it was not on the test's own thread.
    EXPECT_NE(analytics.answeredOn, std::thread::id{});
    EXPECT_NE(analytics.answeredOn, std::this_thread::get_id()) << "answered on a worker thread";
    for (const char* line : {"RemoteConfig configured and ready!", "Fetching data...",
                             "Fetch completed successfully!", "OnRemoteDone 1 --"})
        EXPECT_TRUE(Logged(line)) << line;
    // The server sends 45.9, and the fraction is cut off: rounding would give 46.
    EXPECT_EQ(RemoteConfigControl::instance->ads_interval, 45);
    EXPECT_EQ(RemoteConfigControl::instance->level_turn_on_wifi, 30);
    // Stored as well as used, so that a later run can start from it.
    EXPECT_EQ(world().settings().GetInt("ads_interval"), 45);
    EXPECT_EQ(gp().currentLevel, 1);
    EXPECT_NE(level(), nullptr) << "level 1 is set up";
    EXPECT_EQ(savedProfile().Count_Play_Game, 1);
    // The first run's user properties and the level start went out after readiness.
    ASSERT_GE(analytics.properties.size(), 5u);
    EXPECT_EQ(analytics.properties[0], (std::pair<std::string, std::string>{"time_play", "0"}));
    EXPECT_NE(std::find(analytics.events.begin(), analytics.events.end(), "level_status"),
              analytics.events.end());

    // The next launch asks with the ETag: the unchanged document costs a 304, values stay.
    Relaunch("/doc");
    EXPECT_EQ(Asked("/doc"), (std::vector<int>{200, 304}));
    EXPECT_EQ(RemoteConfigControl::instance->ads_interval, 45);
    EXPECT_EQ(savedProfile().Count_Play_Game, 2);
}

// The first run has no cached settings and enters at once, but stores the two it fetches. The
// second run finds them and must wait.
TEST_F(StartupTest, ALaterLaunchWaitsForTheStartOfAppInterstitial) {
    server.setDocument(R"({"startapp_enable": 1, "time_load_startapp": 3})");
    ASSERT_TRUE(Launch("/doc")) << "a first launch enters at once";
    world().ApplicationQuit();
    // Without this the first run's "OnRemoteDone 1 --" would end the loop below straight away.
    log.clear();
    Begin("/doc");
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!Logged("OnRemoteDone 1 --") && std::chrono::steady_clock::now() < end) {
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(Logged("OnRemoteDone 1 --"));
    // Fetched: now the wait of three seconds of game time, then the interstitial (none is
    // ready without an ad SDK, so play follows at once).
    EXPECT_FALSE(playing());
    // Game time at the end of the fetch. The three seconds are measured from here, so the length
    // of the download does not count.
    float fetched = now();
    ASSERT_TRUE(runUntil(playing, 400));
    EXPECT_NEAR(now() - fetched, 3.0f, 0.1f);
    EXPECT_EQ(savedProfile().Count_Play_Game, 2);
}

// The first run starts with set 5 cached while the server offers 0. The fetched value is kept, and
// the run after it plays level 5 from set 0.
TEST_F(StartupTest, TheFetchedFirstLevelSetIsPlayedFromTheNextLaunch) {
    // Mark the two sets' level 5 so the test can tell them apart.
    for (const char* set : {"10Level0", "10Level5"}) {
        auto file = ownContent() / "templates" / set / "Level5.json";
        std::string text = readBytes(file);
        auto at = text.find("\"name\": \"Level5\"");
        ASSERT_NE(at, std::string::npos);
        // 16 is the length of the text searched for, quotes and space included, so exactly that
        // name is replaced.
        text.replace(at, 16, std::string("\"name\": \"Level5 of ") + set + "\"");
        writeBytes(file, text);
    }
    remoteCache = {{"first_10_level", 5}};
    server.setDocument(R"({"first_10_level": 0})");
    ASSERT_TRUE(Launch("/doc"));
    UserData& u = profile();
    u.Level_Unlock = 5;
    u.Level_Last_Play = 5;
    UserDataManager::Instance().Save();
    // Empties the seeded cache, so the 5 cannot be handed in again and the 0 has to come from what
    // the first run stored.
    remoteCache.clear();
    Relaunch("/doc");
    ASSERT_EQ(gp().currentLevel, 5);
    ASSERT_EQ(gp().parentLevel->children().size(), 1u);
    EXPECT_EQ(gp().parentLevel->children()[0]->name(), "Level5 of 10Level0");
}

TEST_F(StartupTest, AServerThatNeverAnswersEndsInTheTimeOutAndPlayStarts) {
    // Shortens the wait to 400 ms, well within the five seconds that Launch allows.
    totalTimeoutMs = 400;
    ASSERT_TRUE(Launch("/hang"));
    EXPECT_TRUE(Logged("Fetch encountered an error."));
    EXPECT_TRUE(Logged("Remote settings: download failed: Timeout was reached"));
    EXPECT_FALSE(world().settings().HasKey("ads_interval")) << "a failed fetch writes no key";
    EXPECT_EQ(RemoteConfigControl::instance->ads_interval, 20) << "the first-launch default";
    EXPECT_EQ(savedProfile().Count_Play_Game, 1);
}

TEST_F(StartupTest, WithTheServicesUnavailablePlayStartsOnTheCachedSettings) {
    analytics.status = platform::DependencyStatus::UnavailableDisabled;
    // 44 differs from the default of 20, so seeing it later proves that the cached value was used.
    remoteCache = {{"ads_interval", 44}};
    ASSERT_TRUE(Launch("/doc"));
    EXPECT_TRUE(Logged("Could not resolve all Firebase dependencies: UnavailableDisabled"));
    EXPECT_TRUE(
        Logged("Services unavailable (UnavailableDisabled): no remote settings this run, "
               "playing on the cached ones"));
    EXPECT_FALSE(Logged("Fetching data..."));
    // Asks the server itself, which shows that no request arrived, whatever the log says.
    EXPECT_TRUE(Asked("/doc").empty()) << "no fetch";
    EXPECT_EQ(RemoteConfigControl::instance->ads_interval, 44);
    EXPECT_EQ(savedProfile().Count_Play_Game, 1);
    EXPECT_NE(level(), nullptr);
    EXPECT_TRUE(analytics.properties.empty()) << "nothing is reported while not ready";
}

}  // namespace
}  // namespace scenario
