// CPU time of one rendered frame of the gallery (the busiest screen of controls) offscreen, as
// `quillora --headless` runs it: world tick, draw, present into the software target. The
// figure is the median over 500 frames ("median_ms"); the budget is 4 ms.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "platform/World.h"
#include "platform/gallery/Gallery.h"
#include "platform/sdl/SdlDevice.h"
#include "platform/sdl/SdlFrontEnd.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlRenderer.h"

namespace {

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void runGallery(benchmark::State& state, int width, int height) {
    platform::sdl::FrontEndOptions o;
    o.headless = true;
    o.width = width;
    o.height = height;
    std::string error;
    auto fe = platform::sdl::SdlFrontEnd::Create(o, error);
    if (!fe) {
        state.SkipWithError(error.c_str());
        return;
    }
    platform::ManualClock clock;
    platform::sdl::SdlDevice device(clock, true);
    device.screen = fe->windowSize();
    platform::MemorySettings settings;
    platform::Resources resources(QUILLORA_CONTENT_DIR);
    platform::NullAudio audio;
    platform::sdl::SdlInput input;
    input.windowSize = device.screen;
    platform::World world({&clock, &device, &settings, &resources, &audio, &input});
    platform::sdl::SdlRenderer renderer(fe->renderer(), resources);
    platform::gallery::RegisterGallery(world);
    world.LoadSceneNow(platform::gallery::kSceneName);
    auto frame = [&] {
        clock.advance(0.02);
        world.Tick();
        renderer.render(world, &device.toast(), clock.now());
        fe->present();
    };
    // Warm the picture and text caches, as the first second of a screen does.
    for (int i = 0; i < 50; ++i) frame();

    std::vector<double> times;
    times.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        double t0 = threadCpuSeconds();
        frame();
        double t = threadCpuSeconds() - t0;
        times.push_back(t);
        state.SetIterationTime(t);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2] * 1e3;
    state.counters["p95_ms"] = times[times.size() * 95 / 100] * 1e3;
    state.counters["line_vertices"] = renderer.stats().lineVertices;
}

void BM_GalleryFrame540x960(benchmark::State& state) {
    runGallery(state, 540, 960);
}
void BM_GalleryFrame1080x1920(benchmark::State& state) {
    runGallery(state, 1080, 1920);
}

BENCHMARK(BM_GalleryFrame540x960)->Iterations(500)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GalleryFrame1080x1920)
    ->Iterations(500)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
