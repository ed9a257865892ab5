// quillora: the game in a window, or headless for bots, CI and benchmarks.
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>

#include <stdlib.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "base/GlobalConstants.h"
#include "entry/GameEntry.h"
#include "platform/FrameTimes.h"
#include "platform/InstallationId.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/desktop/DataFolderLock.h"
#include "platform/desktop/DesktopAnalytics.h"
#include "platform/desktop/DesktopNotifications.h"
#include "platform/desktop/DesktopSocialSdk.h"
#include "platform/desktop/HouseAds.h"
#include "platform/desktop/HttpRemoteConfig.h"
#include "platform/desktop/LinkHandlers.h"
#include "platform/desktop/NotificationDelivery.h"
#include "platform/desktop/StopSignals.h"
#include "platform/gallery/Gallery.h"
#include "platform/record/Taped.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlDevice.h"
#include "platform/sdl/SdlFrame.h"
#include "platform/sdl/SdlFrontEnd.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlPictures.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/StartCache.h"

namespace {

// A fixed step ties headless game time to the frame count instead of the machine's speed: 500
// frames are 10 seconds of game time, however fast they run.
constexpr double kHeadlessFrameSeconds = 1.0 / 50.0;

// Exit statuses besides 0 and 1 (any other failure to start or to play what was asked):
constexpr int kExitFolderInUse = 3;  // another game runs on the data folder

// Hands the status back so that a caller in main can print and leave in one return statement. The
// line goes to stderr, apart from the game's log on stdout.
int fail(const std::string& line, int status = 1) {
    std::fprintf(stderr, "quillora: %s\n", line.c_str());
    return status;
}

// A recording that cannot be replayed: one line, and an exit status of its own.
int refuse(const std::string& file, const std::string& why) {
    std::fprintf(stderr, "quillora: cannot replay %s: %s\n", file.c_str(), why.c_str());
    return 2;
}

// A missing folder counts as empty because main creates it later. A plain file at that path gives
// false, and so does a folder that cannot be listed, since is_empty returns false on an error.
bool emptyOrAbsent(const std::filesystem::path& folder) {
    std::error_code ec;
    if (!std::filesystem::exists(folder, ec)) return true;
    return std::filesystem::is_directory(folder, ec) && std::filesystem::is_empty(folder, ec);
}

// The fourth conversion exists only to catch trailing text: "540x960" fills three fields and
// passes, "540x960px" fills four and fails, "540" fills one and fails. w and h may already be
// overwritten when the result is false, so they are not to be used then.
bool parseWindow(const std::string& text, int& w, int& h) {
    char x = 0;
    char extra = 0;
    return std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) == 3 &&
           (x == 'x' || x == 'X') && w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

}  // namespace

// The order of the stages matters: options, replay file, folder lock, window, tape, services,
// world, frame loop, then the tape's end. Locals go in reverse order of declaration, so an object
// that others point to must be declared before them. The tape, the services and the device are
// therefore made ahead of the world.
int main(int argc, char** argv) {
#ifdef __GLIBC__
    // Pictures and text are pixel buffers of a few hundred KiB, made and dropped all game
    // long. glibc raises its mmap threshold after the first is freed and then carves them from
    // the heap, which fragments and grows with every level played; a fixed threshold gives
    // each back to the system when it goes.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    CLI::App app{"Quillora: trace the shape"};
    bool headless = false, fullscreen = false, showGallery = false, offline = false;
    bool headlessAudio = false;
    int frames = 0;
    std::string screenshot, window = "540x960", contentDir = QUILLORA_CONTENT_DIR;
    std::string dataDir = platform::defaultDataFolder().string();
    std::vector<std::string> every;
    std::string recordFile, replayFile;
    // Optional, because 0 is a seed like another: with no value the device's generator is left as
    // it was made.
    std::optional<unsigned> seed;
    game::GameOptions options;
    std::string remoteConfigUrl, launcher;
    bool servicesUnavailable = false, deliverNotifications = false;
    app.add_flag("--headless", headless, "Run without a window, display or sound");
    app.add_flag("--audio", headlessAudio,
                 "With --headless: open the audio device (SDL_AUDIODRIVER picks it) and run at "
                 "the real frame rate, so sounds land where they play");
    app.add_option("--frames", frames, "End after this many frames")->check(CLI::PositiveNumber);
    app.add_option("--screenshot", screenshot, "Write frame N (or the last frame) as a PNG");
    app.add_option("--screenshot-every", every, "Write every K-th frame into DIR")->expected(2);
    // The option itself is kept so that a size given by the user can be told from the default,
    // which a replay needs to know.
    auto* windowOption = app.add_option("--window", window, "Window size in points, WxH");
    app.add_flag("--fullscreen", fullscreen, "Fill the desktop");
    app.add_flag("--gallery", showGallery, "Show the gallery of controls instead of the game");
    auto* dataOption = app.add_option("--data-dir", dataDir, "Folder for settings and saves");
    app.add_option("--content", contentDir, "Content folder");
    app.add_option("--seed", seed, "Seed of the device's random numbers");
    app.add_flag("--offline", offline, "The device reports no network");
    app.add_flag("--bot", options.bot, "A bot plays instead of the player");
    app.add_option("--play-levels", options.botLevels, "Levels the bot plays before it ends");
    app.add_flag("--scene-levels", options.sceneLevels,
                 "Open the scene-level chain (the night sky) once the game is up");
    app.add_option("--notification-tag", options.notificationTag,
                   "Start as if opened from a notification with this tag");
    app.add_option("--record", recordFile,
                   "Write every input and every answer of the device and services into FILE");
    app.add_option("--replay", replayFile,
                   "Play a recording back headless, frame for frame, on an empty data folder");
    // The house ad network: ads.json in the data folder, then these flags over it.
    bool noAds = false;
    std::string adsConfig;
    std::optional<double> adsFill, adsLatency, adsRevenue;
    std::optional<int> adsLoadError;
    std::optional<std::string> adsNetwork;
    app.add_flag("--no-ads", noAds, "Run without an ad network");
    app.add_option("--ads-config", adsConfig, "House ad settings (default: DATA_DIR/ads.json)");
    app.add_option("--ads-fill-rate", adsFill, "Share of ad loads that fill, 0 to 1")
        ->check(CLI::Range(0.0, 1.0));
    app.add_option("--ads-latency", adsLatency, "Seconds from an ad load to its answer")
        ->check(CLI::Range(0.0, 600.0));
    app.add_option("--ads-load-error", adsLoadError, "Error code of an ad load that does not fill");
    app.add_option("--ads-network", adsNetwork, "Network name the ads report");
    app.add_option("--ads-revenue", adsRevenue, "Revenue per impression, USD")
        ->check(CLI::Range(0.0, 1000.0));
    app.add_option("--remote-config", remoteConfigUrl,
                   "URL of the remote settings document (http, https or file)");
    app.add_flag("--services-unavailable", servicesUnavailable,
                 "The analytics dependency check answers unavailable");
    app.add_flag("--deliver-notifications", deliverNotifications,
                 "Show every due reminder notification, then end");
    app.add_option("--launcher", launcher,
                   "Program the notifications' Play action starts (default: this one)");
    // The macro returns from main on a bad command line and also after --help, so nothing below
    // runs in those cases.
    CLI11_PARSE(app, argc, argv);

    namespace record = platform::record;
    std::optional<record::Recording> replay;
    if (!replayFile.empty()) {
        // These options would change what the recording already fixes, such as input, seed,
        // network and window. --window is checked by its count, because its text is filled even
        // when it was not given.
        if (!recordFile.empty() || options.bot || showGallery || seed || offline || fullscreen ||
            windowOption->count() > 0 || !options.notificationTag.empty())
            return fail(
                "--replay takes the run from the file; it goes only with --data-dir, "
                "--content, --frames and the screenshot options");
        std::ifstream in(replayFile, std::ios::binary);
        if (!in) return refuse(replayFile, "the file cannot be read");
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        try {
            replay = record::parseRecording(bytes);
            // Both parsing and this check report through TapeError, so a damaged file and one made
            // with another version or other content end the same way, with the exit status for
            // refused recordings.
            record::checkCompatible(replay->header, QUILLORA_VERSION,
                                    record::contentHash(contentDir));
        } catch (const record::TapeError& e) {
            return refuse(replayFile, e.what());
        }
        // The replay runs on a data folder of its own holding the recorded start.
        if (dataOption->count() == 0) {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "quillora-replay-XXXXXX").string();
            // mkdtemp replaces the X's in place, so it needs the string's own writable buffer.
            // Afterwards pattern holds the name of the folder it created.
            if (!mkdtemp(pattern.data())) return fail("cannot make a folder for the replay");
            dataDir = pattern;
            std::fprintf(stderr, "quillora: replaying on the data folder %s\n", dataDir.c_str());
        } else if (!emptyOrAbsent(dataDir)) {
            return refuse(replayFile, "the data folder " + dataDir +
                                          " is not empty (a replay starts from the recorded one)");
        }
        headless = true;
        // Written back as text so that the recorded size goes through the same parsing and limits
        // below as a size from the command line.
        window = std::to_string(replay->header.windowWidth) + "x" +
                 std::to_string(replay->header.windowHeight);
        options.notificationTag = replay->header.notificationTag;
        // The recording's length is the upper limit. With 300 recorded frames, no --frames or
        // --frames 500 gives 300, while --frames 120 stays 120 and makes a partial replay, which
        // is treated differently when the run ends.
        if (frames == 0 || frames > static_cast<int>(replay->lastFrame))
            frames = static_cast<int>(replay->lastFrame);
    }
    if (!recordFile.empty() && showGallery)
        return fail("--record records the game, not the gallery");

    // A separate short run that ends in this block: it makes no window or world and does not take
    // the data folder lock. Errors thrown by the plugin become one line and status 1.
    if (deliverNotifications) {
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        try {
            platform::desktop::DesktopNotifications plugin(dataDir, "");
            if (launcher.empty()) {
                std::error_code self;
                // On Linux this link names the running program whatever the current folder is.
                // Where it cannot be read, argv[0] has to do.
                auto exe = std::filesystem::read_symlink("/proc/self/exe", self);
                launcher = self ? argv[0] : exe.string();
            }
            platform::desktop::DeliveryOptions delivery;
            // Passed on so that a game started from a notification opens the same data folder as
            // this run.
            delivery.extraArguments = {"--data-dir", dataDir};
            return platform::desktop::DeliverDue(plugin, launcher, delivery);
        } catch (const std::exception& e) {
            return fail(e.what());
        }
    }

    platform::sdl::FrontEndOptions feOptions;
    feOptions.headless = headless;
    feOptions.fullscreen = fullscreen;
    if (!parseWindow(window, feOptions.width, feOptions.height))
        return fail("--window wants WxH, for example 540x960, not '" + window + "'");
    int everyK = 0;
    std::filesystem::path everyDir;
    if (!every.empty()) {
        try {
            // Text that is no number, or one too large for an int, throws and becomes 0. It then
            // meets the same test and message as a zero or negative count.
            everyK = std::stoi(every[0]);
        } catch (const std::exception&) {
            everyK = 0;
        }
        if (everyK <= 0)
            return fail("--screenshot-every wants a positive frame count and a folder");
        everyDir = every[1];
    }

    // Before any window: a second game on the same folder says so and touches nothing.
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) return fail("cannot create the data folder " + dataDir + ": " + ec.message());
    std::string error;
    auto lockOutcome = platform::desktop::DataFolderLock::Outcome::Failed;
    // The outcome starts as Failed and tells the two refusals apart: only Busy gives the status
    // for a folder in use, other failures give 1. folderLock is held in main's scope, so it lasts
    // until the game has ended.
    auto folderLock = platform::desktop::DataFolderLock::Acquire(dataDir, lockOutcome, error);
    if (!folderLock)
        return fail(error, lockOutcome == platform::desktop::DataFolderLock::Outcome::Busy
                               ? kExitFolderInUse
                               : 1);
    // The frame loop asks for a stop after each frame, so a signal leads through the normal end,
    // where the world quits and the tape is finished.
    platform::desktop::InstallStopSignals();

    auto console = spdlog::stdout_logger_st("quillora");
    console->set_pattern("%v");
    // The line is passed as an argument and not as the format, so braces in a log line are printed
    // as they are. The pattern above leaves out spdlog's time and level.
    platform::Log::addSink([console](std::string_view line) { console->info("{}", line); });

    auto frontEnd = platform::sdl::SdlFrontEnd::Create(feOptions, error);
    if (!frontEnd) return fail(error);
    if (!headless) {
        platform::Vec2 size = frontEnd->windowSize();
        char line[160];
        std::snprintf(line, sizeof line, "Window %dx%d, %.2f pixels per point, renderer %s%s",
                      static_cast<int>(size.x), static_cast<int>(size.y),
                      static_cast<double>(frontEnd->pixelScale()), frontEnd->rendererName().c_str(),
                      frontEnd->vsync() ? ", vsync" : "");
        platform::Log::write(line);
    }

    std::unique_ptr<record::Tape> tape;
    // False only when replaying a recording that was made in a window. It is read here because the
    // recording is moved into the tape below, after which replay's contents must not be used.
    const bool openUrls = !replay || replay->header.headless;
    try {
        if (replay) {
            // The recorded files are put back before the settings and services open the folder, so
            // these start from the recorded state. The flush brings out write errors that would
            // otherwise stay in the stream's buffer.
            for (const auto& [name, bytes] : replay->header.dataFiles) {
                std::ofstream out(std::filesystem::path(dataDir) / name,
                                  std::ios::binary | std::ios::trunc);
                out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                if (!out.flush()) return fail("cannot write " + name + " into " + dataDir);
            }
            tape = record::Tape::StartReplay(std::move(*replay), dataDir);
        } else if (!recordFile.empty()) {
            record::Header header;
            header.gameVersion = QUILLORA_VERSION;
            header.contentHash = record::contentHash(contentDir);
            header.windowWidth = feOptions.width;
            header.windowHeight = feOptions.height;
            header.headless = headless;
            header.notificationTag = options.notificationTag;
            header.dataFolder = dataDir;
            // One bit for each service in use. --no-ads leaves out the ads bit, and a replay
            // follows these bits later instead of the flag.
            header.services = record::kAnalytics | record::kRemoteConfig | record::kNotifications |
                              record::kSocial | (noAds ? 0u : record::kAds);
            // Taken before this run opens its settings, so the recording holds the folder as the
            // run found it.
            header.dataFiles = record::snapshotFolder(dataDir);
            tape = record::Tape::StartRecording(recordFile, header);
        }
    } catch (const record::TapeError& e) {
        return fail(e.what());
    }
    options.tape = tape.get();
    if (!everyDir.empty()) {
        std::filesystem::create_directories(everyDir, ec);
        if (ec) return fail("cannot create " + everyDir.string() + ": " + ec.message());
    }

    platform::SteadyClock steadyClock;
    platform::ManualClock manualClock;
    // The manual clock moves only when the loop advances it, which makes headless runs step
    // evenly. With a tape, the chosen clock is wrapped once more, and the device and world get the
    // wrapped one.
    platform::Clock& realClock = headless ? static_cast<platform::Clock&>(manualClock)
                                          : static_cast<platform::Clock&>(steadyClock);
    std::optional<record::TapedClock> tapedClock;
    if (tape) tapedClock.emplace(*tape, realClock);
    platform::Clock& clock = tapedClock ? *tapedClock : realClock;
    platform::sdl::SdlDevice device(clock, headless);
    device.dataPath = dataDir;
    if (offline) device.network = platform::NetworkReachability::NotReachable;
    if (seed) device.rng.seed(*seed);
    device.screen = frontEnd->windowSize();

    std::unique_ptr<platform::SqliteSettings> settings;
    try {
        settings = std::make_unique<platform::SqliteSettings>(std::filesystem::path(dataDir) /
                                                              "settings.db");
    } catch (const std::exception& e) {
        return fail(std::string("cannot open the settings: ") + e.what());
    }
    // The services. Recording, they stand behind decorators that write their answers; replaying,
    // the decorators answer from the file and no service is made at all.
    const bool replaying = tape && tape->replaying();
    const uint32_t services = tape ? tape->services() : record::kAllServices;
    std::optional<platform::desktop::HttpRemoteConfig> remoteConfig;
    std::optional<platform::desktop::DesktopAnalytics> analytics;
    std::optional<platform::desktop::DesktopSocialSdk> social;
    std::unique_ptr<platform::desktop::DesktopNotifications> notifications;
    // Called at most once, and not at all in a replay, where the optionals above stay empty. If
    // the notification plugin throws, its pointer stays null and the game runs without it; the
    // other services are already in place by then.
    auto makeServices = [&] {
        // The remote settings source: the command line, else a stored setting, else the build's.
        if (remoteConfigUrl.empty())
            remoteConfigUrl = settings->GetString("remote_config_url", QUILLORA_REMOTE_CONFIG_URL);
        platform::desktop::HttpRemoteConfig::Options configOptions;
        configOptions.url = remoteConfigUrl;
        configOptions.folder = dataDir;
        remoteConfig.emplace(configOptions);
        platform::desktop::DesktopAnalytics::Options analyticsOptions;
        analyticsOptions.folder = dataDir;
        if (servicesUnavailable)
            analyticsOptions.status = platform::DependencyStatus::UnavailableOther;
        analytics.emplace(analyticsOptions);
        social.emplace();
        try {
            notifications = std::make_unique<platform::desktop::DesktopNotifications>(
                dataDir, options.notificationTag);
        } catch (const std::exception& e) {
            platform::Log::write(std::string("notifications are off: ") + e.what());
        }
    };
    // Without a tape the services are made directly. Recording, the tape runs the same function
    // itself; replaying, it is only told that this point has been reached.
    if (!tape)
        makeServices();
    else if (!replaying)
        tape->service(makeServices);
    else
        tape->servicesMade();
    std::optional<record::TapedRemoteConfig> tapedRemoteConfig;
    std::optional<record::TapedAnalytics> tapedAnalytics;
    std::optional<record::TapedSocial> tapedSocial;
    std::optional<record::TapedNotifications> tapedNotifications;
    if (!tape) {
        options.analytics = &*analytics;
        options.remoteConfig = &*remoteConfig;
        options.social = &*social;
        options.notifications = notifications.get();
    } else {
        auto has = [&](uint32_t service) { return (services & service) != 0; };
        // Must give null in a replay: the service optionals are empty then, and dereferencing one
        // would be undefined. emplace returns a reference to the new decorator, so its address can
        // go straight into the options.
        auto real = [&](auto& service) { return replaying ? nullptr : &*service; };
        if (has(record::kRemoteConfig))
            options.remoteConfig = &tapedRemoteConfig.emplace(*tape, real(remoteConfig));
        if (has(record::kAnalytics))
            options.analytics = &tapedAnalytics.emplace(*tape, real(analytics));
        if (has(record::kSocial)) options.social = &tapedSocial.emplace(*tape, real(social));
        // A plugin that could not open its schedule is taped as one that schedules nothing.
        if (has(record::kNotifications))
            options.notifications =
                &tapedNotifications.emplace(*tape, replaying ? nullptr : notifications.get());
    }
    device.uniqueIdentifier = platform::InstallationId(dataDir);
    // The one app the game asks about, the social network's, is installed here when the
    // desktop opens its deep links.
    device.listPackages = [] {
        return platform::desktop::AppsWithLinkHandlers(
            {{QUILLORA_FAN_APP_PACKAGE, QUILLORA_FAN_APP_LINK}});
    };

    platform::Resources resources(contentDir);
    // The second argument asks for a sound device: true with a window, and headless only with
    // --audio. Whether one was really opened is asked on its own below.
    platform::sdl::SdlAudio audio(resources, !headless || headlessAudio);
    // Headless frames take no real time; with a device they must, or sounds would pile up.
    const bool realTime = !headless || audio.hasDevice();
    platform::sdl::SdlInput input;
    input.windowSize = device.screen;
    platform::sdl::SdlPictures::InstallDecoder();

    platform::desktop::HouseAdsConfig adsSettings = platform::desktop::LoadHouseAdsConfig(
        adsConfig.empty() ? (std::filesystem::path(dataDir) / "ads.json").string() : adsConfig);
    // Each test asks whether the flag was given, not what it holds, so --ads-fill-rate 0 does
    // replace the file's rate.
    if (adsFill) adsSettings.fillRate = *adsFill;
    if (adsLatency) adsSettings.loadLatency = *adsLatency;
    if (adsLoadError) adsSettings.loadErrorCode = *adsLoadError;
    if (adsNetwork) adsSettings.networkName = *adsNetwork;
    if (adsRevenue) adsSettings.revenue = *adsRevenue;
    // Declared before the world: the world's ad objects hold on to it until the world goes.
    platform::desktop::HouseAds houseAds(adsSettings);
    // Taped, the game talks to the network through the decorator; replaying, the network only
    // draws what the game shows (its answers and events are the recorded ones).
    std::optional<record::TapedAdMediation> tapedAds;
    // With a tape the recorded service bits decide, and --no-ads has already been worked into them
    // when recording. Without one the flag decides alone.
    if (tape ? (services & record::kAds) != 0 : !noAds) {
        options.houseAds = &houseAds;
        if (tape) options.ads = &tapedAds.emplace(*tape, &houseAds);
    }
    // Recording, the tape stands between the game and the machine; replaying, it is the
    // machine (the desktop objects only take what the game tells them).
    std::optional<record::TapedDevice> tapedDevice;
    std::optional<record::TapedInput> tapedInput;
    std::optional<record::TapedSettings> tapedSettings;
    if (tape) {
        tapedSettings.emplace(*tape, *settings);
        tapedDevice.emplace(*tape, device, openUrls);
        // A replay gets no live input source, so the keyboard and mouse of the machine cannot mix
        // with the recorded input.
        tapedInput.emplace(*tape, tape->replaying() ? nullptr : &input);
    }
    // The casts give both branches one type, the shared base, so the reference binds to the object
    // itself. From here the world sees only the chosen device, taped or not.
    platform::Device& gameDevice = tapedDevice ? static_cast<platform::Device&>(*tapedDevice)
                                               : static_cast<platform::Device&>(device);
    platform::InputSource& gameInput = tapedInput ? static_cast<platform::InputSource&>(*tapedInput)
                                                  : static_cast<platform::InputSource&>(input);
    platform::StoredSettings& gameSettings =
        tapedSettings ? static_cast<platform::StoredSettings&>(*tapedSettings) : *settings;
    platform::World world(platform::WorldServices{&clock, &gameDevice, &gameSettings, &resources,
                                                  &audio, &gameInput});
    // What the first frames drew at the last start, kept beside the saves: the next start
    // copies it instead of rasterizing and rendering it again.
    // A new data folder has none yet: the pack built with the game, beside it, stands in.
    std::error_code noExe;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", noExe);
    // The second argument tells the cache whether the renderer draws into a software target. When
    // the program's own path is unknown, the pack's path is left empty.
    platform::sdl::StartCache startCache(
        std::filesystem::path(dataDir) / "cache",
        platform::sdl::SdlFrontEnd::softwareTarget(frontEnd->renderer()) != nullptr,
        noExe ? std::filesystem::path() : exe.parent_path() / "start.pack");
    platform::sdl::SdlRenderer renderer(frontEnd->renderer(), resources);
    renderer.setStartCache(&startCache);
    if (showGallery) {
        platform::gallery::RegisterGallery(world);
        world.LoadSceneNow(platform::gallery::kSceneName);
    } else {
        // Both checks come before the game starts, so a problem ends the run with one line. Broken
        // content has an exit status of its own, while a profile that cannot be used gives 1. The
        // gallery skips both.
        if (std::string problem = game::CheckRequiredContent(world); !problem.empty())
            return fail("broken content: " + problem, game::kExitBrokenContent);
        if (std::string problem = game::CheckProfileAccess(world); !problem.empty())
            return fail(problem);
        game::Start(world, options);
    }

    const platform::sdl::FrameParts parts{*frontEnd, device, input, world, renderer, clock};
    // A failed screenshot is logged and does not end the run; the result lets the loop know
    // whether the picture still has to be written.
    auto save = [&](const std::filesystem::path& file) {
        std::string err;
        if (!frontEnd->saveScreenshot(file, err)) platform::Log::write(err);
        return err.empty();
    };

    bool gameEnded = false, screenshotWritten = false;
    platform::FrameTimes frameTimes;
    // Counts from 1, so --screenshot-every 10 writes frames 10, 20 and so on. The loop has no
    // condition of its own and ends through the breaks below.
    for (int frame = 1;; ++frame) {
        auto frameStart = std::chrono::steady_clock::now();
        const double frameCpu = platform::FrameTimes::threadCpuSeconds();
        // The tape learns the frame number before the clock moves or the world ticks, so what it
        // handles during the tick belongs to this frame.
        if (tape) tape->beginFrame(frame);
        if (headless) manualClock.advance(kHeadlessFrameSeconds);
        // Read again each frame because a window can be resized. Device and input get the same
        // size before the tick, so layout and pointer positions agree.
        device.screen = frontEnd->windowSize();
        input.windowSize = device.screen;
        world.Tick();
        // A scene built at the end of this frame has not run its first frame (Start, Update):
        // showing it would show it half set up, so the frame is not drawn. The last frame
        // asked for is the next one that is.
        const bool shown = !world.sceneAwaitsFirstFrame();
        // Uses >= because the asked frame may not be shown: with --frames 100, if frame 100 ends
        // by building a scene, frame 101 becomes the last one when it is shown.
        const bool lastFrame = frames > 0 && frame >= frames && shown;
        if (shown) {
            platform::sdl::Draw(parts);
            // Saved before present, because SDL treats the back buffer's contents as invalid once
            // it has been presented.
            if (!screenshot.empty() && lastFrame) screenshotWritten = save(screenshot);
            // The number in the name is the frame's own, so a K-th frame that was not shown leaves
            // a gap in the series.
            if (everyK > 0 && frame % everyK == 0) {
                char name[32];
                std::snprintf(name, sizeof name, "frame-%06d.png", frame);
                save(everyDir / name);
            }
            frontEnd->present();
        }
        // Adds the processor time of this thread, not the time on the wall, so waiting for the
        // display or the pacing below does not count as work. Storing the settings comes after the
        // measurement.
        frameTimes.add(platform::FrameTimes::threadCpuSeconds() - frameCpu);
        // The frame's stored settings go to the disk together, after it is shown.
        settings->Sync();
        if (!game::AfterFrame(world)) {
            gameEnded = true;
            break;
        }
        if (lastFrame || device.quitRequested() || platform::desktop::StopRequested()) break;
        // Once a replay has departed from its recording, further frames would tell nothing new.
        // The tape reports the place when it is finished.
        if (tape && !tape->divergence().empty()) break;
        if (realTime) {
            // Paces to the game's frame rate. With vsync on a display of less than twice that
            // rate, present already waits about a frame: sleeping as well would halve the rate
            // (50 on a 60 Hz display would show at 30).
            int fps = device.targetFrameRate() > 0 ? device.targetFrameRate() : 50;
            if (!frontEnd->vsync() || frontEnd->refreshRate() >= 2 * fps) {
                // The target is counted from the frame's start, so the work is part of it: at 50
                // frames a second, 6 ms of work leaves a sleep of 14 ms. A frame that took longer
                // than 20 ms does not sleep.
                auto next = frameStart + std::chrono::duration<double>(1.0 / fps);
                std::this_thread::sleep_until(next);
            }
        }
    }
    // Needed when the run had no frame count, ended before reaching it, or failed to write the
    // picture the first time.
    if (!screenshot.empty() && !screenshotWritten) {
        // The loop ended after presenting: draw the same state again to capture it.
        platform::sdl::Draw(parts);
        save(screenshot);
    }
    if (platform::desktop::StopRequested())
        platform::Log::write("Stopped by signal " +
                             std::to_string(platform::desktop::StopSignal()));
    // A replay cut short by --frames quits at a point where the recording went on. What quitting
    // does would then not match the recorded answers, so checking stops before the world is told
    // to quit.
    if (tape && tape->replaying() && frames != static_cast<int>(tape->lastFrame()))
        tape->stopChecking();
    // Comes before the save file is read below, so what the game writes while quitting is part of
    // the final save.
    world.ApplicationQuit();
    if (options.bot) {
        std::printf("%s\n", frameTimes.summary().c_str());
        std::fflush(stdout);
    }
    (void)gameEnded;
    if (tape) {
        // Optional keeps a missing save apart from an empty one: with no file there is no value,
        // while an empty file gives an empty string.
        std::optional<std::string> finalSave;
        if (std::ifstream in(dataDir + GlobalConstants::UserDataSaveFile, std::ios::binary); in)
            finalSave.emplace(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // The second argument is false only for a replay that was asked to end before the
        // recording's last frame, since its save cannot be expected to equal the recorded final
        // one.
        std::string problem = tape->finish(
            finalSave, !tape->replaying() || frames == static_cast<int>(tape->lastFrame()));
        // A replay answers with its own result: a divergence or a full match decides the exit
        // status, and the game's exit code is not used.
        if (tape->replaying()) {
            if (!problem.empty()) {
                std::fprintf(stderr, "quillora: the replay diverged at %s\n", problem.c_str());
                return 3;
            }
            std::fprintf(stderr, "quillora: replayed %u frames\n", tape->lastFrame());
            return 0;
        }
        // When recording, a problem in finishing the file fails the run even if the game itself
        // ended well.
        if (!problem.empty()) return fail(problem);
    }
    return game::ExitCode();
}
