// quillora in the browser: the desktop program's game and SDL front end, driven by the browser's
// frame callback, with the data folder on IndexedDB and the browser's own services.
//
// The page's address sets what a command line sets on the desktop: ?bot=N (a bot plays N
// levels, then the loop stops and the frame times are logged), ?seed=N, ?offline.
#define SDL_MAIN_HANDLED
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "entry/GameEntry.h"
#include "platform/DurableWrite.h"
#include "platform/InstallationId.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlDevice.h"
#include "platform/sdl/SdlFrame.h"
#include "platform/sdl/SdlFrontEnd.h"
#include "platform/sdl/SdlPictures.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/web/ScreenTrace.h"
#include "platform/web/WebAnalytics.h"
#include "platform/web/WebConsole.h"
#include "platform/web/WebInput.h"
#include "platform/web/WebNotifications.h"
#include "platform/web/WebRemoteConfig.h"
#include "platform/web/WebStorage.h"

// clang-format off
// Keeps the runtime pieces SDL's audio needs (library.js).
extern "C" void quillora_keep_audio_runtime();

EM_JS(void, quillora_query, (char* out, int size), { stringToUTF8(location.search, out, size); });
// The page hides its loading bar on this.
EM_JS(void, quillora_started, (), {
    if (Module.onGameStarted) Module.onGameStarted();
});
// ...and shows this instead of the game.
EM_JS(void, quillora_failed, (const char* text), {
    if (Module.onAbort) Module.onAbort(UTF8ToString(text));
});
// clang-format on

namespace {

constexpr const char* kDataFolder = "/data";
constexpr const char* kContentFolder = "/content";

struct WebOptions {
    game::GameOptions game;
    bool seeded = false;
    unsigned seed = 0;
    bool offline = false;
};

// "?bot=3&seed=7&offline" -> options; unknown or malformed parts are ignored.
WebOptions parseQuery(const std::string& query) {
    WebOptions o;
    size_t pos = query.empty() || query[0] != '?' ? 0 : 1;
    while (pos < query.size()) {
        size_t end = query.find('&', pos);
        if (end == std::string::npos) end = query.size();
        std::string part = query.substr(pos, end - pos);
        pos = end + 1;
        auto eq = part.find('=');
        std::string key = part.substr(0, eq);
        std::string value = eq == std::string::npos ? "" : part.substr(eq + 1);
        char* rest = nullptr;
        long n = std::strtol(value.c_str(), &rest, 10);
        bool number = !value.empty() && rest && *rest == '\0' && n >= 0 && n <= 1000000;
        if (key == "bot" && number && n > 0) {
            o.game.bot = true;
            o.game.botLevels = static_cast<int>(n);
        } else if (key == "seed" && number) {
            o.seeded = true;
            o.seed = static_cast<unsigned>(n);
        } else if (key == "offline") {
            o.offline = true;
        }
    }
    return o;
}

struct WebGame {
    WebOptions options;
    std::unique_ptr<platform::sdl::SdlFrontEnd> frontEnd;
    platform::SteadyClock clock;
    std::unique_ptr<platform::sdl::SdlDevice> device;
    std::unique_ptr<platform::SqliteSettings> settings;
    std::unique_ptr<platform::Resources> resources;
    std::unique_ptr<platform::sdl::SdlAudio> audio;
    std::unique_ptr<platform::web::WebInput> input;
    std::unique_ptr<platform::World> world;
    std::unique_ptr<platform::sdl::SdlRenderer> renderer;
    std::unique_ptr<platform::sdl::FrameParts> parts;
    platform::web::WebAnalytics analytics;
    std::unique_ptr<platform::web::WebRemoteConfig> remoteConfig;
    std::unique_ptr<platform::web::WebNotifications> notifications;
    platform::web::ScreenTrace trace;
    std::vector<float> frameMs;            // tick + draw + present of every frame of the game scene
    std::vector<float> aheadMs;            // pictures made ahead after a frame, when any were
    std::vector<std::string> clipsToLoad;  // read one per frame once the game is interactive
    bool announcedInteractive = false;
    bool ended = false;
};

void fail(const std::string& line) {
    platform::web::ConsoleLine("quillora: " + line);
    quillora_failed(line.c_str());
    emscripten_cancel_main_loop();
}

bool startGame(WebGame& g) {
    platform::sdl::FrontEndOptions fe;  // the page's style sizes the canvas; SDL follows it
    std::string error;
    g.frontEnd = platform::sdl::SdlFrontEnd::Create(fe, error);
    if (!g.frontEnd) {
        fail(error);
        return false;
    }
    g.device = std::make_unique<platform::sdl::SdlDevice>(g.clock, false);
    g.device->dataPath = kDataFolder;
    if (g.options.offline) g.device->network = platform::NetworkReachability::NotReachable;
    if (g.options.seeded) g.device->rng.seed(g.options.seed);
    g.device->screen = g.frontEnd->windowSize();
    // The analytics user id, kept with the save in the page's IndexedDB data folder.
    g.device->uniqueIdentifier = platform::InstallationId(kDataFolder);
    try {
        g.settings =
            std::make_unique<platform::SqliteSettings>(std::string(kDataFolder) + "/settings.db");
    } catch (const std::exception& e) {
        fail(std::string("cannot open the settings: ") + e.what());
        return false;
    }
    // The remote settings' address: a stored setting, else the build's (by default the page's
    // own folder). No part of the page's address can change it: a shared link must not bring
    // settings from elsewhere that would then be kept.
    platform::web::WebRemoteConfig::Options configOptions;
    configOptions.url = g.settings->GetString("remote_config_url", QUILLORA_REMOTE_CONFIG_URL);
    configOptions.folder = kDataFolder;
    g.remoteConfig = std::make_unique<platform::web::WebRemoteConfig>(configOptions);
    g.notifications = std::make_unique<platform::web::WebNotifications>(kDataFolder);
    g.options.game.analytics = &g.analytics;
    g.options.game.remoteConfig = g.remoteConfig.get();
    g.options.game.notifications = g.notifications.get();
    g.resources = std::make_unique<platform::Resources>(kContentFolder);
    g.audio = std::make_unique<platform::sdl::SdlAudio>(*g.resources, true);
    g.input = std::make_unique<platform::web::WebInput>();
    g.input->sdl().windowSize = g.device->screen;
    platform::sdl::SdlPictures::InstallDecoder();
    g.world = std::make_unique<platform::World>(
        platform::WorldServices{&g.clock, g.device.get(), g.settings.get(), g.resources.get(),
                                g.audio.get(), g.input.get()});
    g.renderer = std::make_unique<platform::sdl::SdlRenderer>(g.frontEnd->renderer(), *g.resources);
    // No threads here: the next level's art and hidden pictures are made in the time a frame
    // leaves, so the frame that shows them only copies.
    g.renderer->pictures().setMakeAhead(platform::sdl::SdlPictures::MakeAhead::BetweenFrames);
    g.parts.reset(new platform::sdl::FrameParts{*g.frontEnd, *g.device, g.input->sdl(), *g.world,
                                                *g.renderer, g.clock});
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(kContentFolder) + "/sounds", ec)) {
        auto ext = entry.path().extension();
        if (ext == ".wav" || ext == ".ogg")
            g.clipsToLoad.push_back("sounds/" + entry.path().filename().string());
    }
    if (std::string problem = game::CheckRequiredContent(*g.world); !problem.empty()) {
        fail("broken content: " + problem);
        return false;
    }
    if (std::string problem = game::CheckProfileAccess(*g.world); !problem.empty()) {
        fail(problem);
        return false;
    }
    game::Start(*g.world, g.options.game);
    return true;
}

float percentile(std::vector<float> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

void logFrameTimes(const WebGame& g) {
    const auto slow =
        std::count_if(g.frameMs.begin(), g.frameMs.end(), [](float ms) { return ms > 8; });
    char line[200];
    std::snprintf(
        line, sizeof line,
        "Frame times over %zu frames: median %.2f ms, p99 %.2f ms, max %.2f ms, %ld over 8 ms",
        g.frameMs.size(), percentile(g.frameMs, 0.5), percentile(g.frameMs, 0.99),
        g.frameMs.empty() ? 0.0f : *std::max_element(g.frameMs.begin(), g.frameMs.end()),
        static_cast<long>(slow));
    platform::Log::write(line);
    std::snprintf(line, sizeof line,
                  "Pictures made ahead after %zu frames: median %.2f ms, p99 %.2f ms, max %.2f ms",
                  g.aheadMs.size(), percentile(g.aheadMs, 0.5), percentile(g.aheadMs, 0.99),
                  g.aheadMs.empty() ? 0.0f : *std::max_element(g.aheadMs.begin(), g.aheadMs.end()));
    platform::Log::write(line);
}

void frame(void* arg) {
    auto& g = *static_cast<WebGame*>(arg);
    if (g.ended) return;
    if (!g.world) {
        // The save and the settings must be read back from IndexedDB before the game looks.
        if (!platform::web::DataFolderReady()) return;
        char line[64];
        std::snprintf(line, sizeof line, "Data folder read at %.0f ms", emscripten_get_now());
        platform::Log::write(line);
        if (!startGame(g)) return;
        std::snprintf(line, sizeof line, "Game set up at %.0f ms", emscripten_get_now());
        platform::Log::write(line);
        quillora_started();
    }
    const double start = emscripten_get_now();
    // A frame that builds a scene leaves the canvas as it was (see TickAndDraw).
    if (platform::sdl::TickAndDraw(*g.parts)) g.frontEnd->present();
    const double end = emscripten_get_now();
    const bool playing = g.world->activeScene().name == "GamePlay";
    if (playing) {
        g.frameMs.push_back(static_cast<float>(end - start));
        if (!g.announcedInteractive) {
            // performance.now() counts from the start of the page's load.
            g.announcedInteractive = true;
            char line[96];
            std::snprintf(line, sizeof line, "First interactive frame at %.0f ms after load", end);
            platform::Log::write(line);
        }
    }
    // The frame is out; what is asked for ahead gets the time up to half of a 60 Hz frame.
    const double aheadStart = emscripten_get_now();
    if (g.renderer->pictures().makeAhead(std::max(1.0, 8.0 - (end - start))) > 0)
        g.aheadMs.push_back(static_cast<float>(emscripten_get_now() - aheadStart));
    if (g.announcedInteractive && !g.clipsToLoad.empty()) {
        // The first play of a clip would otherwise convert it in the middle of a win.
        g.audio->preload(g.clipsToLoad.back());
        g.clipsToLoad.pop_back();
    }
    g.trace.update(*g.world);
    if (!game::AfterFrame(*g.world)) {
        g.ended = true;
        logFrameTimes(g);
        g.world->ApplicationQuit();
        emscripten_cancel_main_loop();
    }
}

}  // namespace

int main() {
    platform::Log::addSink([](std::string_view line) { platform::web::ConsoleLine(line); });
    quillora_keep_audio_runtime();
    static WebGame game;
    char query[512] = {};
    quillora_query(query, sizeof query);
    game.options = parseQuery(query);
    platform::web::MountDataFolder(kDataFolder);
    platform::SetDurableWriteListener(
        [](const std::filesystem::path&) { platform::web::SyncDataFolder(); });
    // 0: the browser's own frame rate (requestAnimationFrame); never returns.
    emscripten_set_main_loop_arg(frame, &game, 0, 1);
    return 0;
}
