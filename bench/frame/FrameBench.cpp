// CPU cost of the real game's rendered frame (world tick, drawing, present into the software
// target at 540 x 960, as `quillora --headless` runs it) on the busiest screens, and of a stroke
// growing to 10,000 points. Prints median, p99 and max per screen, and the budgets they are
// held to; the exit status is 1 when a budget is missed.
//
//   frame_bench [--quick] [--slow MS] [--only POPUP] [bot] [popups] [stroke] [logic]
// --quick plays fewer levels and grows a 3,000-point stroke; naming parts runs only those;
// --slow lists the bot's frames over MS milliseconds with what was on screen, and the popups'.
#include <SDL.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "entry/Bot.h"
#include "entry/GameEntry.h"
#include "level/DrawLine.h"
#include "level/LevelManager.h"
#include "platform/World.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlDevice.h"
#include "platform/sdl/SdlFrontEnd.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlPictures.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/StartCache.h"
#include "platform/ui/ScrollList.h"
#include "screens/GamePlayManager.h"

namespace {

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Summary {
    size_t count = 0;
    double median = 0, p99 = 0, max = 0, total = 0;
};

Summary summarize(std::vector<double> v) {
    Summary s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.count = v.size();
    s.median = v[v.size() / 2];
    s.p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
    s.max = v.back();
    for (double x : v) s.total += x;
    return s;
}

// The game as `quillora --headless` runs it, with the frame's parts timed apart.
struct Game {
    platform::ManualClock clock;
    platform::MemorySettings settings;
    platform::Resources resources{QUILLORA_CONTENT_DIR};
    platform::NullAudio audio;
    platform::sdl::SdlInput input;
    std::unique_ptr<platform::sdl::SdlFrontEnd> frontEnd;
    std::unique_ptr<platform::sdl::SdlDevice> device;
    std::unique_ptr<platform::World> world;
    std::unique_ptr<platform::sdl::StartCache> startCache;
    std::unique_ptr<platform::sdl::SdlRenderer> renderer;
    std::filesystem::path data;
    double lastTick = 0, lastFrame = 0;
    bool draw = true;    // false: the world's logic alone
    bool shown = false;  // the last frame was drawn

    // `startCache`: the folder of the start cache, as the game keeps it in its data folder
    // (none: every start is the first).
    explicit Game(const std::string& name, const std::filesystem::path& startCacheDir = {}) {
        platform::sdl::FrontEndOptions o;
        o.headless = true;
        std::string error;
        frontEnd = platform::sdl::SdlFrontEnd::Create(o, error);
        if (!frontEnd) throw std::runtime_error(error);
        platform::sdl::SdlPictures::InstallDecoder();
        device = std::make_unique<platform::sdl::SdlDevice>(clock, true);
        device->screen = frontEnd->windowSize();
        input.windowSize = device->screen;
        data = std::filesystem::temp_directory_path() /
               ("quillora-frame-bench-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        device->dataPath = data;
        world = std::make_unique<platform::World>(
            platform::WorldServices{&clock, device.get(), &settings, &resources, &audio, &input});
        renderer = std::make_unique<platform::sdl::SdlRenderer>(frontEnd->renderer(), resources);
        if (!startCacheDir.empty()) {
            startCache = std::make_unique<platform::sdl::StartCache>(startCacheDir, true);
            renderer->setStartCache(startCache.get());
        }
        world->setInputSource(nullptr);
        game::Start(*world, {});
    }
    ~Game() {
        renderer.reset();
        startCache.reset();
        world.reset();
        std::filesystem::remove_all(data);
    }
    void frame() {
        double t0 = cpuSeconds();
        clock.advance(1.0 / 50.0);
        world->Tick();
        double t1 = cpuSeconds();
        // As the game does: the frame that builds a scene is not drawn.
        shown = draw && !world->sceneAwaitsFirstFrame();
        if (shown) {
            renderer->render(*world, &device->toast(), clock.now());
            frontEnd->present();
        }
        double t2 = cpuSeconds();
        lastTick = t1 - t0;
        lastFrame = t2 - t0;
    }
    bool untilPlaying(int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (GamePlayManager::Existing() && LevelManager::Current()) return true;
            frame();
        }
        return false;
    }
};

struct Row {
    std::string screen;
    Summary s;
};

struct Report {
    std::vector<Row> rows;
    bool ok = true;
    std::vector<std::string> misses;

    void add(const std::string& screen, const std::vector<double>& times) {
        rows.push_back({screen, summarize(times)});
    }
    void budget(const std::string& what, double value, double limit, const char* unit) {
        bool met = value < limit;
        std::printf("  %-58s %10.3f %-3s (budget < %g) %s\n", what.c_str(), value, unit, limit,
                    met ? "ok" : "MISSED");
        if (!met) ok = false;
    }
};

std::string g_only;  // --only NAME: of the popups, that one alone (perf of one screen)
double g_slowMs = 0;  // --slow MS: lists the bot's frames over MS with what is on screen

// The screens over the play screen that are open, by short names.
std::string onScreen(GamePlayManager* gp) {
    if (!gp) return "-";
    std::string s;
    auto add = [&](const char* name, const platform::Ref<platform::GameObject>& go) {
        if (go && go->activeInHierarchy()) s.append(name).append(" ");
    };
    add("login7", gp->popupLogin7Day);
    add("giftbox", gp->popupGiftBox);
    add("penshop", gp->penColtroller);
    add("freegem", gp->popupFreeGem);
    add("quit", gp->popupQuit);
    add("rate", gp->popupRate);
    add("noinet", gp->popupNotIternet);
    add("levels", gp->levelController);
    add("settings", gp->settingController);
    return s;
}

// Frames of the bot playing: mid-stroke, won (gems flying to the counter) and the rest; of the
// rest, those with the daily gift, the gift box, the pen shop or the free gems over the level
// (the bot claims the gift past level 3, buys a pen and takes an offer past 10 wins).
// The game is started twice, as a player starts it again: the first start's first play frame
// is reported apart (its pictures and strings are made then), the bot plays the second, whose
// first frames come from the start cache the first one left.
void botScreens(Report& report, int levels) {
    const auto cacheDir = std::filesystem::temp_directory_path() /
                          ("quillora-frame-bench-start-" + std::to_string(::getpid()));
    std::filesystem::remove_all(cacheDir);
    {
        Game first("first-start", cacheDir);
        first.untilPlaying();
        while (!first.shown) first.frame();
        report.add("first play frame of the first start", {first.lastFrame});
        for (int i = 0; i < 60; ++i) first.frame();
    }
    Game g("bot", cacheDir);
    Bot bot(*g.world, levels);
    g.world->setInputSource(&bot);
    std::vector<double> stroke, win, play, over;
    size_t made = 0, rendered = 0;  // pictures and strings made so far (for --slow)
    for (int i = 0; i < 200000 && !bot.finished(); ++i) {
        g.frame();
        const size_t madeNow = g.renderer->pictures().vectorRastersMade();
        const size_t renderedNow = g.renderer->text().stringsRendered();
        const size_t newPictures = madeNow - made, newStrings = renderedNow - rendered;
        made = madeNow, rendered = renderedNow;
        DrawLine* line = g.world->FindObjectOfType<DrawLine>();
        LevelManager* lm = GamePlayManager::Existing() ? LevelManager::Current() : nullptr;
        if (!lm || !g.shown) continue;
        if (lm->isWin)
            win.push_back(g.lastFrame);
        else if (line && line->currentLine)
            stroke.push_back(g.lastFrame);
        else
            play.push_back(g.lastFrame);
        GamePlayManager* gp = GamePlayManager::Existing();
        auto shown = [](const platform::Ref<platform::GameObject>& go) {
            return go && go->activeInHierarchy();
        };
        if (!lm->isWin && !(line && line->currentLine) &&
            (shown(gp->popupLogin7Day) || shown(gp->popupGiftBox) || shown(gp->penColtroller) ||
             shown(gp->popupFreeGem)))
            over.push_back(g.lastFrame);
        if (g_slowMs > 0 && g.lastFrame * 1e3 > g_slowMs)
            std::printf(
                "slow frame %d: %.2f ms (tick %.2f, %zu pictures and %zu strings made) "
                "level %d %s %s\n",
                i, g.lastFrame * 1e3, g.lastTick * 1e3, newPictures, newStrings, gp->currentLevel,
                lm->isWin                     ? "win"
                : (line && line->currentLine) ? "stroke"
                                              : "play",
                onScreen(gp).c_str());
    }
    report.add("level, mid-stroke (bot)", stroke);
    report.add("level won, gems flying (bot)", win);
    report.add("level, between strokes (bot)", play);
    report.add("  of which gift, pen shop or offers open", over);
    std::filesystem::remove_all(cacheDir);
}

// Each popup and menu screen opened over the play screen, its opening animation included.
void popupScreens(Report& report) {
    struct Popup {
        const char* name;
        std::function<bool(GamePlayManager&)> open;
    };
    const Popup popups[] = {
        {"popup: quit",
         [](GamePlayManager& gp) {
             gp.OpenPopupQuit();
             return gp.popupQuit && gp.popupQuit->activeSelf();
         }},
        {"popup: rate us",
         [](GamePlayManager& gp) {
             gp.ShowPopRateUs();
             return gp.popupRate && gp.popupRate->activeSelf();
         }},
        {"popup: no internet",
         [](GamePlayManager& gp) {
             if (!gp.popupNotIternet) return false;
             gp.popupNotIternet->SetActive(true);
             return true;
         }},
        {"popup: free gems",
         [](GamePlayManager& gp) {
             if (!gp.popupFreeGem) return false;
             gp.popupFreeGem->SetActive(true);
             return true;
         }},
        {"pen shop",
         [](GamePlayManager& gp) {
             gp.ClickShopPen();
             return gp.penColtroller && gp.penColtroller->activeSelf();
         }},
        {"settings",
         [](GamePlayManager& gp) {
             gp.ClickButtonSetting();
             return gp.settingController && gp.settingController->activeSelf();
         }},
        {"daily login ladder",
         [](GamePlayManager& gp) {
             gp.ShowLogin7Day();
             return gp.popupLogin7Day && gp.popupLogin7Day->activeSelf();
         }},
        {"gift box",
         [](GamePlayManager& gp) {
             // The first start counts a login day, so today's gift is waiting.
             gp.ClickClaimDay();
             return gp.popupGiftBox && gp.popupGiftBox->activeSelf();
         }},
    };
    // Each opens a second after the play screen shows, about the soonest a player taps
    // (those frames are not timed).
    constexpr int kSettle = 50;
    for (const Popup& p : popups) {
        if (!g_only.empty() && g_only != p.name) continue;
        Game g("popup");
        if (!g.untilPlaying()) continue;
        for (int i = 0; i < kSettle; ++i) g.frame();
        if (!p.open(*GamePlayManager::Instance())) {
            std::printf("  (%s: not in this build, skipped)\n", p.name);
            continue;
        }
        std::vector<double> times;
        for (int i = 0; i < 300; ++i) {
            g.frame();
            times.push_back(g.lastFrame);
            if (g_slowMs > 0 && g.lastFrame * 1e3 > g_slowMs)
                std::printf("slow frame %d of %s: %.2f ms\n", i, p.name, g.lastFrame * 1e3);
        }
        report.add(p.name, times);
    }

    if (!g_only.empty() && g_only != "level list") return;
    // The level list, scrolled back and forth through all its rows.
    Game g("levels");
    if (!g.untilPlaying()) return;
    for (int i = 0; i < kSettle; ++i) g.frame();
    GamePlayManager::Instance()->ClickButtonSelectLevel();
    for (int i = 0; i < 10; ++i) g.frame();
    auto* list = g.world->FindObjectOfType<platform::ScrollList>();
    if (!list) return;
    std::vector<double> times;
    for (int i = 0; i < 600; ++i) {
        float phase = static_cast<float>(i) / 300.0f;  // down in 6 s, back up in 6 s
        float tri = phase <= 1 ? phase : 2 - phase;
        list->SetScrollOffset(tri * list->maxScrollOffset());
        g.frame();
        times.push_back(g.lastFrame);
    }
    report.add("level list, scrolling", times);
}

// A stroke pressed and grown by one point a frame, on a figure that stays clear of the walls.
struct Spiral final : platform::InputSource {
    platform::World& world;
    std::vector<platform::Vec3> path;
    size_t frame = 0;
    // A rose-like curve inside +-2 x +-3 around the centre, walked 0.12 units a frame.
    Spiral(platform::World& w, int points) : world(w) {
        auto curve = [](float t) {
            float r = 1.2f + 0.9f * std::sin(t * 0.37f);
            return platform::Vec3{r * std::cos(t), 1.4f * r * std::sin(t), 0};
        };
        platform::Vec3 last = curve(0);
        path.push_back(last);
        for (float t = 0; path.size() < static_cast<size_t>(points) + 16; t += 0.001f) {
            platform::Vec3 p = curve(t);
            if ((p - last).length() >= 0.12f) path.push_back(last = p);
        }
    }
    void poll(platform::InputFrame& out) override {
        using K = platform::InputFrame::Pointer::Kind;
        const platform::Vec3& p = path[std::min(frame, path.size() - 1)];
        out.pointer.push_back(
            {frame == 0 ? K::Down : K::Move, world.camera().WorldToScreenPoint(p)});
        ++frame;
    }
};

// Grows a stroke to `points` points; `draw` false times the world's logic alone.
struct StrokeRun {
    std::vector<double> lastFrames;  // the last 1,000 frames
    std::vector<double> endTicks;    // the world's frame logic over the last 200 points
    double growTicks = 0;            // the world's frame logic over the whole growth
    double idleTick = 0;             // the screen's own logic per frame, before the stroke
    int frames = 0;
    int reached = 0;
};

StrokeRun growStroke(int points, bool draw) {
    StrokeRun run;
    Game g("stroke");
    if (!g.untilPlaying()) return run;
    g.draw = draw;
    std::vector<double> idle;
    for (int i = 0; i < 60; ++i) {  // the hint and the tutorial hand are out
        g.frame();
        if (i >= 20) idle.push_back(g.lastTick);
    }
    run.idleTick = summarize(idle).median;
    Spiral spiral(*g.world, points);
    g.world->setInputSource(&spiral);
    DrawLine* line = g.world->FindObjectOfType<DrawLine>();
    for (int i = 0; i < 2 * points && line; ++i) {
        g.frame();
        run.growTicks += g.lastTick;
        ++run.frames;
        int n = static_cast<int>(line->fingerPositions.size());
        if (n >= points - 1000) run.lastFrames.push_back(g.lastFrame);
        if (n >= points - 200) run.endTicks.push_back(g.lastTick);
        run.reached = n;
        if (n >= points) break;
    }
    return run;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);  // as the game does (src/main.cpp)
#endif
    bool quick = false;
    std::vector<std::string> parts;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            quick = true;
        else if (std::strcmp(argv[i], "--slow") == 0 && i + 1 < argc)
            g_slowMs = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc)
            g_only = argv[++i];
        else
            parts.push_back(argv[i]);
    }
    auto wanted = [&](const char* part) {
        return parts.empty() || std::find(parts.begin(), parts.end(), part) != parts.end();
    };
    Report report;
    std::printf("Rendered frame, 540 x 960, software renderer, CPU ms per frame\n");
    if (wanted("bot")) botScreens(report, quick ? 3 : 12);
    if (wanted("popups")) popupScreens(report);
    const int points = quick ? 3000 : 10000;
    StrokeRun drawn, logic;
    if (wanted("stroke")) {
        drawn = growStroke(points, true);
        report.add("stroke, last 1,000 of " + std::to_string(points) + " points", drawn.lastFrames);
    }
    if (wanted("logic")) logic = growStroke(points, false);

    std::printf("  %-40s %7s %8s %8s %8s\n", "screen", "frames", "median", "p99", "max");
    for (const Row& r : report.rows)
        std::printf("  %-40s %7zu %8.3f %8.3f %8.3f\n", r.screen.c_str(), r.s.count,
                    r.s.median * 1e3, r.s.p99 * 1e3, r.s.max * 1e3);
    std::printf("\nBudgets\n");
    for (const Row& r : report.rows) {
        if (r.s.count == 0) {
            std::printf("  %-58s no frames\n", r.screen.c_str());
            report.ok = false;
            continue;
        }
        if (r.screen.rfind("first play frame", 0) == 0) {
            // Part of the start, held to the start-up budget (bench/startup).
            std::printf("  %-58s %10.3f ms  (part of the first start)\n", r.screen.c_str(),
                        r.s.max * 1e3);
            continue;
        }
        if (r.screen.rfind("stroke,", 0) == 0) {
            report.budget(r.screen + ": p99", r.s.p99 * 1e3, 4, "ms");
            report.budget(r.screen + ": max", r.s.max * 1e3, 4, "ms");
            continue;
        }
        report.budget(r.screen + ": median", r.s.median * 1e3, 2, "ms");
        report.budget(r.screen + ": p99", r.s.p99 * 1e3, 4, "ms");
    }
    if (wanted("stroke")) {
        std::printf("  stroke reached %d points\n", drawn.reached);
        if (drawn.reached < points) report.ok = false;
    }
    if (!wanted("logic")) return report.ok ? 0 : 1;
    std::printf("  stroke reached %d points (logic alone)\n", logic.reached);
    if (logic.reached < points) report.ok = false;
    report.budget("World frame at " + std::to_string(points) + " stroke points (median)",
                  summarize(logic.endTicks).median * 1e6, 20, "us");
    std::printf(
        "  World frames growing the stroke to %d: %.3f ms in all, of which the screen's own\n"
        "  logic without a stroke (%.2f us a frame) is %.3f ms\n",
        points, logic.growTicks * 1e3, logic.idleTick * 1e6, logic.idleTick * logic.frames * 1e3);
    report.budget("World frame logic the stroke adds while growing to " + std::to_string(points),
                  (logic.growTicks - logic.idleTick * logic.frames) * 1e3, 50, "ms");
    return report.ok ? 0 : 1;
}
