// The game's own cost per frame while the bot plays (logic, physics, tweens; no drawing), and
// how resident memory grows over many levels played in one process.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "entry/Bot.h"
#include "entry/GameEntry.h"
#include "platform/World.h"

namespace {

// Both benchmarks build a Game and step it through frame(), which moves a manual clock 0.02 s
// before each world tick, so game time doesn't depend on how fast the machine runs. The timing
// benchmark ignores frame()'s result; the memory one loops until it turns false, sampling resident
// memory after each counted frame.
long residentKiB() {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            long v = 0;
            in >> v;
            return v;
        }
        // Drops the rest of the line, so the next word read is again a field name.
        std::getline(in, key);
    }
    return 0;
}

struct Game {
    std::filesystem::path dir;
    platform::ManualClock clock;
    platform::BasicDevice device;
    platform::MemorySettings settings;
    platform::Resources resources{QUILLORA_CONTENT_DIR};
    platform::NullAudio audio;
    std::unique_ptr<platform::World> world;

    explicit Game(int levels) {
        // The name varies only by process, so two Games alive at once would wipe and share one
        // folder.
        dir = std::filesystem::temp_directory_path() /
              ("quillora-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        device.dataPath = dir;
        world = std::make_unique<platform::World>(
            platform::WorldServices{&clock, &device, &settings, &resources, &audio, nullptr});
        game::GameOptions options;
        options.bot = true;
        options.botLevels = levels;
        game::Start(*world, options);
    }
    ~Game() {
        // The world goes first, while its data folder and the services it points to still exist.
        world.reset();
        std::filesystem::remove_all(dir);
    }
    bool frame() {
        clock.advance(0.02);
        world->Tick();
        return game::AfterFrame(*world);
    }
};

void BM_FrameWhileBotPlays(benchmark::State& state) {
    Game g(1000000);
    // 200 frames are 4 s of game time, left untimed.
    for (int i = 0; i < 200; ++i) g.frame();  // past the splash, into play
    for (auto _ : state) g.frame();
    state.SetLabel("one frame of logic + physics while the bot traces levels");
}
BENCHMARK(BM_FrameWhileBotPlays)->Unit(benchmark::kMicrosecond)->Iterations(20000);

void BM_MemoryOver200Levels(benchmark::State& state) {
    for (auto _ : state) {
        Game g(200);
        long at20 = 0, peak = 0;
        int frames = 0;
        while (g.frame() && frames < 2'000'000) {
            ++frames;
            long rss = residentKiB();
            if (rss > peak) peak = rss;
            // Taken once, at frame 2400 (48 s of game time) whatever level is reached; stays 0 in
            // a shorter run.
            if (at20 == 0 && frames == 20 * 120) at20 = rss;
        }
        state.counters["frames"] = frames;
        state.counters["rss_at_frame_2400_MiB"] = at20 / 1024.0;
        state.counters["peak_rss_MiB"] = peak / 1024.0;
    }
}
BENCHMARK(BM_MemoryOver200Levels)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
