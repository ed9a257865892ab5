// quillora: the game in a window, or headless for bots, CI and benchmarks.
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>

#include "entry/GameEntry.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/desktop/DataFolderLock.h"
#include "platform/desktop/StopSignals.h"
#include "platform/gallery/Gallery.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlDevice.h"
#include "platform/sdl/SdlFrontEnd.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlPictures.h"
#include "platform/sdl/SdlRenderer.h"

namespace {

constexpr double kHeadlessFrameSeconds = 1.0 / 50.0;

// Exit statuses besides 0 and 1 (any other failure to start or to play what was asked):
constexpr int kExitFolderInUse = 3;  // another game runs on the data folder

int fail(const std::string& line, int status = 1) {
    std::fprintf(stderr, "quillora: %s\n", line.c_str());
    return status;
}

bool parseWindow(const std::string& text, int& w, int& h) {
    char x = 0;
    char extra = 0;
    return std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) == 3 &&
           (x == 'x' || x == 'X') && w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Quillora: trace the shape"};
    bool headless = false, fullscreen = false, showGallery = false, offline = false;
    int frames = 0;
    std::string screenshot, window = "540x960", contentDir = QUILLORA_CONTENT_DIR;
    std::string dataDir = platform::defaultDataFolder().string();
    std::vector<std::string> every;
    std::optional<unsigned> seed;
    game::GameOptions options;
    app.add_flag("--headless", headless, "Run without a window, display or sound");
    app.add_option("--frames", frames, "End after this many frames")->check(CLI::PositiveNumber);
    app.add_option("--screenshot", screenshot, "Write frame N (or the last frame) as a PNG");
    app.add_option("--screenshot-every", every, "Write every K-th frame into DIR")->expected(2);
    app.add_option("--window", window, "Window size in points, WxH");
    app.add_flag("--fullscreen", fullscreen, "Fill the desktop");
    app.add_flag("--gallery", showGallery, "Show the gallery of controls instead of the game");
    app.add_option("--data-dir", dataDir, "Folder for settings and saves");
    app.add_option("--content", contentDir, "Content folder");
    app.add_option("--seed", seed, "Seed of the device's random numbers");
    app.add_flag("--offline", offline, "The device reports no network");
    app.add_flag("--bot", options.bot, "A bot plays instead of the player");
    app.add_option("--play-levels", options.botLevels, "Levels the bot plays before it ends");
    app.add_flag("--scene-levels", options.sceneLevels,
                 "Open the scene-level chain (the night sky) once the game is up");
    app.add_option("--notification-tag", options.notificationTag,
                   "Start as if opened from a notification with this tag");
    CLI11_PARSE(app, argc, argv);

    platform::sdl::FrontEndOptions feOptions;
    feOptions.headless = headless;
    feOptions.fullscreen = fullscreen;
    if (!parseWindow(window, feOptions.width, feOptions.height))
        return fail("--window wants WxH, for example 540x960, not '" + window + "'");
    int everyK = 0;
    std::filesystem::path everyDir;
    if (!every.empty()) {
        try {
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
    auto folderLock = platform::desktop::DataFolderLock::Acquire(dataDir, lockOutcome, error);
    if (!folderLock)
        return fail(error, lockOutcome == platform::desktop::DataFolderLock::Outcome::Busy
                               ? kExitFolderInUse
                               : 1);
    platform::desktop::InstallStopSignals();

    auto console = spdlog::stdout_logger_st("quillora");
    console->set_pattern("%v");
    platform::Log::addSink([console](std::string_view line) { console->info("{}", line); });

    auto frontEnd = platform::sdl::SdlFrontEnd::Create(feOptions, error);
    if (!frontEnd) return fail(error);
    if (!everyDir.empty()) {
        std::filesystem::create_directories(everyDir, ec);
        if (ec) return fail("cannot create " + everyDir.string() + ": " + ec.message());
    }

    platform::SteadyClock steadyClock;
    platform::ManualClock manualClock;
    platform::Clock& clock = headless ? static_cast<platform::Clock&>(manualClock)
                                      : static_cast<platform::Clock&>(steadyClock);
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
    platform::Resources resources(contentDir);
    platform::sdl::SdlAudio audio(resources, !headless);
    platform::sdl::SdlInput input;
    input.windowSize = device.screen;
    platform::sdl::SdlPictures::InstallDecoder();

    platform::World world(
        platform::WorldServices{&clock, &device, settings.get(), &resources, &audio, &input});
    platform::sdl::SdlRenderer renderer(frontEnd->renderer(), resources);
    if (showGallery) {
        platform::gallery::RegisterGallery(world);
        world.LoadSceneNow(platform::gallery::kSceneName);
    } else {
        if (std::string problem = game::CheckRequiredContent(world); !problem.empty())
            return fail("broken content: " + problem, game::kExitBrokenContent);
        if (std::string problem = game::CheckProfileAccess(world); !problem.empty())
            return fail(problem);
        game::Start(world, options);
    }

    auto drawFrame = [&] {
        renderer.setPixelScale(frontEnd->pixelScale());
        renderer.render(world, &device.toast(), clock.now());
    };
    auto save = [&](const std::filesystem::path& file) {
        std::string err;
        if (!frontEnd->saveScreenshot(file, err)) platform::Log::write(err);
        return err.empty();
    };

    bool gameEnded = false, screenshotWritten = false;
    for (int frame = 1;; ++frame) {
        auto frameStart = std::chrono::steady_clock::now();
        if (headless) manualClock.advance(kHeadlessFrameSeconds);
        device.screen = frontEnd->windowSize();
        input.windowSize = device.screen;
        world.Tick();
        drawFrame();
        const bool lastFrame = frames > 0 && frame >= frames;
        if (!screenshot.empty() && lastFrame) screenshotWritten = save(screenshot);
        if (everyK > 0 && frame % everyK == 0) {
            char name[32];
            std::snprintf(name, sizeof name, "frame-%06d.png", frame);
            save(everyDir / name);
        }
        frontEnd->present();
        if (!game::AfterFrame(world)) {
            gameEnded = true;
            break;
        }
        if (lastFrame || device.quitRequested() || platform::desktop::StopRequested()) break;
        if (!headless) {
            // Paces to the game's frame rate. With vsync on a display of less than twice that
            // rate, present already waits about a frame: sleeping as well would halve the rate
            // (50 on a 60 Hz display would show at 30).
            int fps = device.targetFrameRate() > 0 ? device.targetFrameRate() : 50;
            if (!frontEnd->vsync() || frontEnd->refreshRate() >= 2 * fps) {
                auto next = frameStart + std::chrono::duration<double>(1.0 / fps);
                std::this_thread::sleep_until(next);
            }
        }
    }
    if (!screenshot.empty() && !screenshotWritten) {
        // The loop ended after presenting: draw the same state again to capture it.
        drawFrame();
        save(screenshot);
    }
    if (platform::desktop::StopRequested())
        platform::Log::write("Stopped by signal " +
                             std::to_string(platform::desktop::StopSignal()));
    world.ApplicationQuit();
    (void)gameEnded;
    return game::ExitCode();
}
