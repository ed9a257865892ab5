// The tape: what a recording holds comes back on replay at the same frame and in the same order,
// the first difference is named, and files that are not whole recordings are refused.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/Log.h"
#include "platform/record/Taped.h"
#include "support/TempDir.h"

namespace {

using namespace platform;
using namespace platform::record;

// Records short scripted runs through the Taped decorators, replays them from the file with no
// services behind the same decorators, and compares what the game saw. MiniGame and ServiceGame
// run the same code on both sides, so a replay parts from its recording only through a Twist or an
// edited recording. recordRun writes file_ and recorded_, so it must come before replayRun. In a
// run, calls made before the first beginFrame count as frame 0, and finish comes last, returning
// an empty string or the first difference.
std::string readAll(const std::filesystem::path& f) {
    // Binary mode keeps the bytes as written, which matters because the broken-file test patches
    // them by offset.
    std::ifstream in(f, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An SDK that answers some calls at once and others later, outside any call.
class FakeAds final : public AdMediation {
  public:
    std::vector<std::string> later;  // units whose load completes on the next pump
    void pump() {
        // Handlers must not load another unit from here: that would grow the vector while it is
        // being walked.
        for (auto& u : later) interstitialLoaded.fire(u);
        later.clear();
    }
    void setSdkKey(const std::string&) override {}
    // Fires before returning, so the event belongs to the call itself and not to the next frame.
    void initializeSdk() override { sdkInitialized.fire(); }
    void loadInterstitial(const std::string& unit) override { later.push_back(unit); }
    bool isInterstitialReady(const std::string& unit) override { return unit == "inter"; }
    void showInterstitial(const std::string& unit) override {
        // Both events fire inside the call. The game's handler for the second asks the device for
        // a random number, so the tape has to keep an answer nested in an event nested in a call.
        interstitialDisplayed.fire(unit);
        interstitialHidden.fire(unit);
    }
    void loadRewarded(const std::string&) override {}
    bool isRewardedReady(const std::string&) override { return false; }
    void showRewarded(const std::string&) override {}
    void createBanner(const std::string&, AdViewPosition) override {}
    void setBannerBackgroundColor(const std::string&, AdColor) override {}
    void showBanner(const std::string&) override {}
    void hideBanner(const std::string&) override {}
    void createMRec(const std::string&, AdViewPosition) override {}
    void showMRec(const std::string&) override {}
    void hideMRec(const std::string&) override {}
    AdInfo adInfo(const std::string& unit) override { return {"Net", unit, 0.25}; }
};

// Analytics whose dependency check answers on a thread of its own.
class FakeAnalytics final : public Analytics {
  public:
    std::thread worker;
    ~FakeAnalytics() override {
        // Destroying a std::thread that is still joinable would terminate the process.
        if (worker.joinable()) worker.join();
    }
    void logEvent(const std::string&, const std::vector<AnalyticsParameter>&) override {}
    void setUserProperty(const std::string&, const std::string&) override {}
    void setUserId(const std::string&) override {}
    void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override {
        // The callback runs on the worker, yet the game must hear of it on its own thread. Joining
        // at once fixes the moment: the answer is there before beginFrame(1), so the game notes it
        // at frame 1 in every run.
        worker = std::thread([done] { done(DependencyStatus::UnavailableUpdating); });
        worker.join();  // answered before the next frame, but never on the main thread
    }
};

// One way for a replay to part from its recording; recordings use None. MiniGame::run acts on
// these except OtherSave, which replayRun turns into a different save text for finish.
enum class Twist { None, OtherAnswer, OtherArguments, OtherLogLine, EndsEarly, OtherSave };

// A small game over the decorated interfaces; what it sees goes into `seen`.
struct MiniGame {
    // Filled by position, so the order of these members must match the braces in recordRun and
    // replayRun. The referenced objects must outlive the game.
    Tape& tape;
    Device& device;
    AdMediation& ads;
    Analytics& analytics;
    InputSource& input;
    Clock& clock;
    StoredSettings& settings;
    FakeAds* liveAds = nullptr;  // pumped between frames while recording
    std::vector<std::string> seen;

    void subscribe() {
        // The handlers keep copies of note, which holds this, so the game must stay at its address
        // while events can still reach it.
        auto note = [this](std::string what) {
            seen.push_back("frame " + std::to_string(tape.frame()) + ": " + what);
        };
        ads.sdkInitialized.subscribe([note] { note("sdk ready"); });
        ads.interstitialLoaded.subscribe([note](const std::string& u) { note("loaded " + u); });
        ads.interstitialDisplayed.subscribe([note](const std::string& u) { note("shown " + u); });
        ads.interstitialHidden.subscribe([this, note](const std::string& u) {
            note("hidden " + u + " reward " + std::to_string(device.randomRange(0, 100)));
        });
    }

    void run(int frames, Twist twist) {
        // Subscribing comes first because initializeSdk fires its event before it returns.
        subscribe();
        analytics.checkAndFixDependencies([this](DependencyStatus s) {
            seen.push_back("frame " + std::to_string(tape.frame()) + ": dependencies " +
                           DependencyStatusName(s));
        });
        ads.initializeSdk();
        for (int f = 1; f <= frames; ++f) {
            // Leaves before beginFrame, so with 8 frames the tape still stands at frame 7 while
            // the recording goes on with frame 8.
            if (twist == Twist::EndsEarly && f == frames) break;
            tape.beginFrame(f);
            InputFrame in;
            input.poll(in);
            std::string line = "frame " + std::to_string(f) + " t=" + std::to_string(clock.now());
            for (auto& p : in.pointer) line += " p=" + std::to_string(p.screen.x);
            line += " r=" + std::to_string(device.randomRange(0.0f, 1.0f));
            if (twist == Twist::OtherAnswer && f == 3) line += " net";
            // The result is dropped; the call matters because the tape meets a question at a point
            // where the recording goes on with logEvent.
            if (twist == Twist::OtherAnswer && f == 3) (void)device.internetReachability();
            seen.push_back(line);
            // The load completes in the pump at the end of frame 2, outside any call, so the game
            // hears of it at frame 3.
            if (f == 2) ads.loadInterstitial("inter");
            if (f == 5) {
                // Recording starts from 41 and gives 42. A replay starts with empty settings and
                // still has to see 42, which only the tape can supply.
                settings.SetInt("plays", settings.GetInt("plays") + 1);
                seen.push_back("plays " + std::to_string(settings.GetInt("plays")));
            }
            if (f == 4 && ads.isInterstitialReady("inter")) ads.showInterstitial("inter");
            analytics.logEvent(
                twist == Twist::OtherArguments && f == 5 ? "level_end" : "level_start",
                {{"level", std::to_string(f)}});
            Log::write(twist == Twist::OtherLogLine && f == 6 ? "other" : "tick");
            // Pumping after the frame's other calls makes the SDK's answer fall between frames. On
            // replay there is nothing to pump, and the tape alone brings the event back.
            if (liveAds) liveAds->pump();
        }
    }
};

class TapeTest : public ::testing::Test {
  protected:
    testsupport::TempDir dir_{"quillora-tape"};
    std::filesystem::path file_;
    std::vector<std::string> recorded_;
    // Must stay above 6, the last frame at which a twist changes a call. The expected messages
    // also name frames 7 and 8 in plain text, so they change along with this number.
    static constexpr int kFrames = 8;

    // file_ is built from dir_, which therefore has to be declared before it.
    TapeTest() : file_(dir_ / "run.qrec") {}

    Header header() {
        Header h;
        h.gameVersion = "1.0.0";
        h.contentHash = 77;
        h.dataFolder = "/home/player/.local/share/quillora";
        h.services = kAds | kAnalytics | kNotifications;
        // The length is given because the contents hold a zero byte, at which a plain C string
        // would end.
        h.dataFiles = {{"GameData.dat", std::string("\x01\x02\x00\xff", 4)}};
        return h;
    }

    // Writes over file_ on each call, so a test that needs two recordings must read the first
    // before making the second. The tape is declared before the decorators that refer to it and so
    // outlives them.
    void recordRun(const Header& h) {
        auto tape = Tape::StartRecording(file_, h);
        ManualClock clock;
        BasicDevice device;
        // The replay seeds its device with 1, so equal random numbers there must have come from
        // the tape.
        device.rng.seed(99);
        ScriptedInput script;
        // The x of 12345.5 is unusual on purpose: tests find the press by it, both in the notes of
        // the run and as raw bytes in the file.
        script.idle().press({12345.5f, 7}).move({12.25f, 8}).release({13, 9});
        FakeAds ads;
        FakeAnalytics analytics;
        MemorySettings settings;
        // Set on the plain settings before they are wrapped, so this write bypasses the tape.
        settings.SetInt("plays", 41);
        TapedSettings tSettings(*tape, settings);
        TapedClock tClock(*tape, clock);
        TapedDevice tDevice(*tape, device);
        TapedInput tInput(*tape, &script);
        TapedAdMediation tAds(*tape, &ads);
        TapedAnalytics tAnalytics(*tape, &analytics);
        MiniGame game{*tape, tDevice, tAds, tAnalytics, tInput, tClock, tSettings, &ads, {}};
        // Moves the clock off its start. The replay's clock is never advanced, so an equal t there
        // shows that the time was read from the tape.
        clock.advance(0.5);
        game.run(kFrames, Twist::None);
        EXPECT_EQ(tape->finish(std::string("profile")), "");
        recorded_ = game.seen;
    }

    // Replays on a device that would answer differently, with no SDKs behind the decorators.
    std::string replayRun(Twist twist, std::vector<std::string>* seen = nullptr) {
        // Reads and parses the file anew, so one recording can serve any number of replays. The
        // returned text is empty when the replay matched.
        auto tape = Tape::StartReplay(parseRecording(readAll(file_)), "/tmp/replay-data");
        ManualClock clock;
        BasicDevice device;
        device.rng.seed(1);
        MemorySettings settings;  // empty: the answers come from the tape
        TapedSettings tSettings(*tape, settings);
        TapedClock tClock(*tape, clock);
        TapedDevice tDevice(*tape, device);
        TapedInput tInput(*tape, nullptr);
        TapedAdMediation tAds(*tape, nullptr);
        TapedAnalytics tAnalytics(*tape, nullptr);
        MiniGame game{*tape, tDevice, tAds, tAnalytics, tInput, tClock, tSettings, nullptr, {}};
        game.run(kFrames, twist);
        std::string problem =
            tape->finish(std::string(twist == Twist::OtherSave ? "other profile" : "profile"));
        if (seen) *seen = game.seen;
        return problem;
    }
};

TEST_F(TapeTest, ReplayGivesTheRecordedRunFrameForFrame) {
    recordRun(header());
    std::vector<std::string> replayed;
    EXPECT_EQ(replayRun(Twist::None, &replayed), "");
    EXPECT_EQ(replayed, recorded_);
    // Events in the order and at the frame the game got them: inside the call that caused them,
    // at the start of the frame after an answer that came outside a call or on another thread.
    auto has = [&](const std::string& s) {
        return std::find(recorded_.begin(), recorded_.end(), s) != recorded_.end();
    };
    // The SDK answered inside initializeSdk, before the first beginFrame.
    EXPECT_TRUE(has("frame 0: sdk ready"));
    EXPECT_TRUE(has("frame 1: dependencies UnavailableUpdating"));
    EXPECT_TRUE(has("frame 3: loaded inter"));
    EXPECT_TRUE(has("frame 4: shown inter"));
    EXPECT_TRUE(has("plays 42"));
    // The press lasts a single polled frame, so its x must show up exactly once. The search is for
    // the start of the number, since to_string writes it as 12345.500000.
    EXPECT_EQ(std::count_if(recorded_.begin(), recorded_.end(),
                            [](const std::string& s) { return s.find("p=12345.5") != s.npos; }),
              1);
}

TEST_F(TapeTest, ReplayNamesTheFirstDifference) {
    recordRun(header());
    struct Case {
        Twist twist;
        const char* message;
    } cases[] = {
        {Twist::OtherAnswer,
         "frame 3: the game asked for device.network; the recording has a call of "
         "analytics.logEvent at frame 3"},
        {Twist::OtherArguments, "frame 5: the game called analytics.logEvent with other arguments"},
        {Twist::OtherLogLine, "frame 6: the game logged \"other\"; the recording has \"tick\""},
        {Twist::EndsEarly,
         "frame 7: the run ended; the recording goes on with input.frame at frame 8"},
        {Twist::OtherSave, "frame 8: the run ended with another save file than the recorded run"},
    };
    // A fresh tape and game per case keep one twist from affecting the next.
    for (const auto& c : cases) {
        EXPECT_EQ(replayRun(c.twist), c.message);
    }
}

TEST_F(TapeTest, BrokenFilesAreRefusedWithTheirReason) {
    Header renamed = header();
    renamed.dataFiles.push_back({"../settings.db", "x"});
    // Recording with the bad name succeeds; it is parsing that has to refuse it.
    recordRun(renamed);
    const std::string badName = readAll(file_);
    recordRun(header());
    const std::string good = readAll(file_);
    // Shows that the unpatched bytes parse, so a refusal below is due to the change made to them.
    ASSERT_NO_THROW(parseRecording(good));

    // Overwrites as many bytes as it is given, so the file keeps its length and later offsets
    // still hold. Bytes containing zeros must come as a std::string with a length, since a literal
    // would stop at the first zero.
    auto patched = [&](size_t at, std::string_view bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    // The first pointer kind sits right before its distinctive x coordinate.
    float x = 12345.5f;
    // Looks for the float by its bytes in memory, which works because the file stores it the same
    // way.
    size_t pointerAt = good.find(std::string(reinterpret_cast<const char*>(&x), 4));
    ASSERT_NE(pointerAt, std::string::npos);
    size_t channelAt = good.find("clock.now") - 15;  // kind, id, frame, two lengths
    // Guards the hand-counted offset: if the record layout changes, the test stops here instead of
    // patching some other byte.
    ASSERT_EQ(good[channelAt], 'N');
    // The services follow the recorded data folder's name.
    const std::string folder = header().dataFolder;
    size_t servicesAt = good.find(folder) + folder.size();
    // Little-endian 0x0b is 11, the three service flags of header() combined. The check proves the
    // offset before a case writes 0x40, that is 64, over it.
    ASSERT_EQ(good.substr(servicesAt, 4), std::string("\x0b\x00\x00\x00", 4));

    // The messages are matched as parts of the full error text. Kind 88 is the character code of
    // the patched-in X, and byte 8 is where the format number starts.
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"empty", "", "the file is empty"},
        {"garbage", "GIF89a, a picture and not a run", "not a Quillora recording"},
        {"other format", patched(8, std::string("\x03\x00\x00\x00", 4)),
         "recording format 3; this build replays format 2"},
        {"the first format", patched(8, std::string("\x01\x00\x00\x00", 4)),
         "recording format 1; this build replays format 2"},
        {"unknown record", patched(channelAt, "X"), "unknown kind 88"},
        {"value out of range", patched(pointerAt - 1, "\x07"), "value 7 out of range"},
        {"bytes after the end", good + "more", "4 bytes follow the end marker"},
        {"data file outside the folder", badName,
         "the data file name '../settings.db' is not a name"},
        {"unknown services", patched(servicesAt, std::string("\x40\x00\x00\x00", 4)),
         "the recording names services this build does not have (64)"},
    };
    // Only TapeError is caught, so an exception of another type fails the test.
    for (const auto& c : cases) {
        try {
            parseRecording(c.bytes);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const TapeError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.name << ": " << e.what();
        }
    }
    // Cut anywhere: never accepted, always named as cut short once past the magic.
    for (size_t n = 1; n < good.size(); ++n) {
        try {
            // A view avoids copying the file for each length; good outlives it.
            parseRecording(std::string_view(good).substr(0, n));
            ADD_FAILURE() << "a recording cut to " << n << " bytes was accepted";
        } catch (const TapeError& e) {
            std::string why = e.what();
            EXPECT_NE(why.find(n < kMagic.size() ? "not a Quillora recording" : "cut short"),
                      std::string::npos)
                << n << " bytes: " << why;
        }
    }
    // Whole files from another version or other content.
    Recording rec = parseRecording(good);
    EXPECT_NO_THROW(checkCompatible(rec.header, "1.0.0", 77));
    EXPECT_THROW(
        {
            try {
                checkCompatible(rec.header, "1.1.0", 77);
            } catch (const TapeError& e) {
                EXPECT_STREQ(e.what(), "recorded by Quillora 1.0.0; this is Quillora 1.1.0");
                // Thrown on so that EXPECT_THROW still sees the exception after its text has been
                // compared.
                throw;
            }
        },
        TapeError);
    // The version matches here and only the content hash differs, 78 against 77.
    EXPECT_THROW(checkCompatible(rec.header, "1.0.0", 78), TapeError);
}

// Services that answer later, log lines of their own, and fire back into the game inside a call.
class FakeRemoteConfig final : public RemoteConfig {
  public:
    std::function<void(FetchTaskState)> done;
    int pumps = 0;
    void setDefaults(const std::vector<std::pair<std::string, int>>&) override {}
    // Only keeps the callback; the answer is given from pump.
    void fetch(int, std::function<void(FetchTaskState)> d) override { done = std::move(d); }
    void pump() override {
        // The document comes in on the third pump; one of its values is no number.
        if (++pumps < 3 || !done) return;
        Log::write("Remote setting banner_enable is not a number; ignored");
        // The member is cleared before the call, so a callback that fetched again would not have
        // its new request wiped afterwards.
        auto d = std::move(done);
        done = nullptr;
        d(FetchTaskState::Completed);
    }
    bool activate() override { return true; }
    ConfigInfo info() const override {
        return {LastFetchStatus::Success, FetchFailureReason::Invalid, 0, 1766500000, ""};
    }
    double getDouble(const std::string& key) const override {
        // Differs from the default of 20 that the game sets, so an interval of 35 shows that the
        // fetched value was used.
        return key == "ads_interval" ? 35 : 1;
    }
};

class FakeNotifications final : public NotificationPlugin {
  public:
    // Shows what really reached the plugin while recording, past the decorator.
    std::vector<std::string> scheduled;
    void schedule(int id, const std::string& title, const std::string&, int delay,
                  const std::string& tag, NotificationKind) override {
        scheduled.push_back(std::to_string(id) + " " + title + " " + std::to_string(delay) + " " +
                            tag);
    }
    void cancelScheduled(int) override {}
    void clearShown() override {}
    std::string takeLaunchTag() override { return "daily"; }
};

class FakeSocial final : public SocialSdk {
  public:
    bool up = false;
    bool isInitialized() const override { return up; }
    // Logs and calls back before returning, so the game's activateApp runs nested inside init and
    // its log line comes second.
    void init(std::function<void()> done) override {
        up = true;
        Log::write("social: initialized");
        done();
    }
    void activateApp() override { Log::write("social: app activated"); }
};

// The services' game side: start-up, a fetch that completes a few frames later, a schedule.
struct ServiceGame {
    Tape& tape;
    RemoteConfig& config;
    NotificationPlugin& notifications;
    SocialSdk& social;
    std::vector<std::string> seen;
    bool fetching = false;

    void run(int frames) {
        auto note = [this](std::string what) {
            seen.push_back("frame " + std::to_string(tape.frame()) + ": " + what);
        };
        note("launch tag " + notifications.takeLaunchTag());
        // Still frame 0: the callback runs inside init, ahead of the first beginFrame.
        social.init([this, note] {
            note("social up");
            social.activateApp();
        });
        for (int f = 1; f <= frames; ++f) {
            tape.beginFrame(f);
            if (f == 1) {
                config.setDefaults({{"ads_interval", 20}, {"banner_enable", 0}});
                fetching = true;
                config.fetch(0, [this, note](FetchTaskState s) {
                    // Cleared first, so the loop stops pumping from the next frame on. The calls
                    // below are made from within the answer, and the tape has to keep them in that
                    // order.
                    fetching = false;
                    bool active = config.activate();
                    int64_t at = config.info().fetchTime;
                    double interval = config.getDouble("ads_interval");
                    note("fetched " + std::to_string(static_cast<int>(s)) + " activate " +
                         std::to_string(active) + " at " + std::to_string(at) + " interval " +
                         std::to_string(interval));
                    notifications.schedule(3, "Come back", "Gems wait", 86400, "gift",
                                           NotificationKind::Special);
                });
            }
            // Comes after the fetch in the same frame, so frame 1 already counts as the first
            // pump.
            if (fetching) config.pump();
            // One line per frame marks where the services' own lines belong in the log.
            Log::write("tick " + std::to_string(f));
        }
    }
};

TEST_F(TapeTest, ServicesReplayWithoutTheServices) {
    std::vector<std::string> lines;
    // Gathers the lines of the recording and the replays alike. It refers to the local vector, so
    // it has to be removed before the test ends.
    int sink = Log::addSink([&](std::string_view l) { lines.emplace_back(l); });
    std::vector<std::string> recordedSeen, recordedLines, scheduled;
    {
        auto tape = Tape::StartRecording(file_, header());
        FakeRemoteConfig config;
        FakeNotifications notifications;
        FakeSocial social;
        TapedRemoteConfig tConfig(*tape, &config);
        TapedNotifications tNotifications(*tape, &notifications);
        TapedSocial tSocial(*tape, &social);
        ServiceGame game{*tape, tConfig, tNotifications, tSocial, {}};
        game.run(6);
        EXPECT_EQ(tape->finish(std::string("profile")), "");
        recordedSeen = game.seen;
        scheduled = notifications.scheduled;
    }
    // Takes the recorded lines and leaves the vector empty, so that from here on it holds only
    // what the replay logs.
    recordedLines = std::exchange(lines, {});
    EXPECT_EQ(scheduled, std::vector<std::string>{"3 Come back 86400 gift"});
    EXPECT_EQ(recordedSeen,
              (std::vector<std::string>{"frame 0: launch tag daily", "frame 0: social up",
                                        "frame 3: fetched 0 activate 1 at 1766500000 interval "
                                        "35.000000"}));

    // The replay has no service behind the decorators: the same answers, at the same frames,
    // and the services' own lines in the same places of the log.
    Recording rec = parseRecording(readAll(file_));
    // Takes the recording by value because StartReplay consumes it, while rec is needed again
    // below.
    auto replay = [&](Recording r) {
        auto tape = Tape::StartReplay(std::move(r), "/tmp/replay-data");
        TapedRemoteConfig tConfig(*tape, nullptr);
        TapedNotifications tNotifications(*tape, nullptr);
        TapedSocial tSocial(*tape, nullptr);
        ServiceGame game{*tape, tConfig, tNotifications, tSocial, {}};
        game.run(6);
        std::string problem = tape->finish(std::string("profile"));
        return std::make_pair(problem, game.seen);
    };
    auto [problem, seen] = replay(rec);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(seen, recordedSeen);
    // Has to come before the replay of the cut recording, which adds lines of its own.
    EXPECT_EQ(lines, recordedLines);
    // Two lines from the social start-up, six ticks and the remote setting's warning make nine.
    ASSERT_GE(recordedLines.size(), 9u);
    EXPECT_EQ(recordedLines[0], "social: initialized");
    EXPECT_NE(std::find(recordedLines.begin(), recordedLines.end(),
                        "Remote setting banner_enable is not a number; ignored"),
              recordedLines.end());

    // A recording whose fetch answer is missing: the replay says where it parted.
    auto fetched =
        std::find(rec.channelNames.begin(), rec.channelNames.end(), "remoteConfig.fetched");
    ASSERT_NE(fetched, rec.channelNames.end());
    // A record refers to its channel by the index of the name in channelNames.
    auto id = static_cast<uint16_t>(fetched - rec.channelNames.begin());
    Recording cut = rec;
    // The recorded run saw the fetch complete, so there is a record to find and erase.
    cut.records.erase(std::find_if(cut.records.begin(), cut.records.end(),
                                   [&](const Record& r) { return r.channel == id; }));
    // Without the answer the callback never runs, so the game goes straight on to log its tick at
    // frame 3 while the recording expects the activate call made in that callback.
    EXPECT_EQ(replay(cut).first,
              "frame 3: the game called log; the recording has an answer of "
              "remoteConfig.activate at frame 3");
    Log::removeSink(sink);
}

}  // namespace
