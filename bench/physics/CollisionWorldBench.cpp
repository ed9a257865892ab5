// What the collision world costs while a stroke is drawn over a level: 20 waypoint triggers of
// radius 0.3 and four long walls, a stroke of points 0.11 apart wandering up to 1,000 points.
// One frame = the stroke gains a point, its whole list is handed over, contacts are updated.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "platform/physics/CollisionWorld.h"

namespace {

using platform::Vec2;
using namespace platform::physics;

constexpr int kStrokePoints = 1000;
constexpr float kSpacing = 0.11f;
constexpr float kEdgeRadius = 0.05f;

struct Level {
    CollisionWorld world;
    std::vector<ColliderId> triggers;
};

void buildLevel(Level& level) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> spot(-5, 5);
    for (int i = 0; i < 20; ++i) {
        level.triggers.push_back(level.world.addCircle({spot(rng), spot(rng)}, 0.3f, false));
    }
    level.triggers.push_back(level.world.addBox({-6, 0}, {0.2f, 6.5f}, 0, false));
    level.triggers.push_back(level.world.addBox({6, 0}, {0.2f, 6.5f}, 0, false));
    level.triggers.push_back(level.world.addBox({0, -6}, {6.5f, 0.2f}, 0, false));
    level.triggers.push_back(level.world.addBox({0, 6}, {6.5f, 0.2f}, 0, false));
}

// A finger wandering over the level, now and then grazing a wall (inner faces at 5.8).
std::vector<Vec2> wanderingPath(unsigned seed, Vec2 start) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> turn(-0.35f, 0.35f);
    std::vector<Vec2> path{start, start};
    Vec2 p = start;
    float heading = 0.3f;
    while (path.size() < kStrokePoints) {
        heading += turn(rng);
        p = p + Vec2{std::cos(heading), std::sin(heading)} * kSpacing;
        if (std::abs(p.x) > 5.9f) heading = std::numbers::pi_v<float> - heading;
        if (std::abs(p.y) > 5.9f) heading = -heading;
        p = {std::clamp(p.x, -5.9f, 5.9f), std::clamp(p.y, -5.9f, 5.9f)};
        path.push_back(p);
    }
    return path;
}

// The contacts the finished stroke really has: one begin per collider it touches.
size_t realContacts(const std::vector<Vec2>& path) {
    Level level;
    buildLevel(level);
    level.world.addEdge(path, kEdgeRadius, true);
    std::vector<ContactBegin> begins;
    level.world.updateContacts(begins);
    return begins.size();
}

void reportPerFrame(benchmark::State& state, size_t framesPerIteration) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * framesPerIteration));
    state.counters["frame"] = benchmark::Counter(
        static_cast<double>(framesPerIteration),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The whole stroke, from the press to 1,000 points.
void BM_DrawStroke(benchmark::State& state) {
    const std::vector<Vec2> path = wanderingPath(1, {0, 0});
    size_t begins = 0;
    std::vector<ContactBegin> frameBegins;
    std::unique_ptr<Level> level;
    for (auto _ : state) {
        state.PauseTiming();  // setting up and tearing down the level is not a frame
        level = std::make_unique<Level>();
        buildLevel(*level);
        state.ResumeTiming();
        ColliderId stroke = level->world.addEdge(std::span(path).first(2), kEdgeRadius, true);
        level->world.updateContacts(frameBegins);
        begins += frameBegins.size();
        for (size_t n = 3; n <= path.size(); ++n) {
            level->world.setEdgePoints(stroke, std::span(path).first(n));
            level->world.updateContacts(frameBegins);
            begins += frameBegins.size();
        }
    }
    reportPerFrame(state, path.size() - 1);
    state.counters["begins"] =
        benchmark::Counter(static_cast<double>(begins), benchmark::Counter::kAvgIterations);
    state.counters["real_contacts"] = static_cast<double>(realContacts(path));
}
BENCHMARK(BM_DrawStroke)->Unit(benchmark::kMillisecond);

// One frame with the stroke between 900 and 1,000 points: the cost at the budget's size.
void BM_FrameNearFullStroke(benchmark::State& state) {
    constexpr size_t kFrom = 900;
    const std::vector<Vec2> path = wanderingPath(1, {0, 0});
    Level level;
    buildLevel(level);
    std::vector<ContactBegin> frameBegins;
    ColliderId stroke = 0;
    size_t n = path.size();
    size_t begins = 0;
    for (auto _ : state) {
        if (n == path.size()) {
            state.PauseTiming();
            if (stroke != 0) level.world.remove(stroke);
            stroke = level.world.addEdge(std::span(path).first(kFrom), kEdgeRadius, true);
            level.world.updateContacts(frameBegins);
            n = kFrom;
            state.ResumeTiming();
        }
        ++n;
        level.world.setEdgePoints(stroke, std::span(path).first(n));
        level.world.updateContacts(frameBegins);
        begins += frameBegins.size();
    }
    reportPerFrame(state, 1);
    state.counters["begins_per_frame"] =
        benchmark::Counter(static_cast<double>(begins), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameNearFullStroke)->Unit(benchmark::kMicrosecond);

// The worst case of a replacement: a different 1,000-point list every frame, nothing shared.
void BM_ReplaceWholeStroke(benchmark::State& state) {
    const std::vector<Vec2> a = wanderingPath(1, {0, 0});
    std::vector<Vec2> b = a;  // every point moved a little: nothing shared, same contacts
    for (Vec2& p : b) p = p + Vec2{0.02f, 0.02f};
    Level level;
    buildLevel(level);
    std::vector<ContactBegin> frameBegins;
    ColliderId stroke = level.world.addEdge(a, kEdgeRadius, true);
    level.world.updateContacts(frameBegins);
    bool useB = true;
    size_t begins = 0;
    for (auto _ : state) {
        level.world.setEdgePoints(stroke, useB ? b : a);
        level.world.updateContacts(frameBegins);
        begins += frameBegins.size();
        useB = !useB;
    }
    reportPerFrame(state, 1);
    state.counters["begins_per_frame"] =
        benchmark::Counter(static_cast<double>(begins), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ReplaceWholeStroke)->Unit(benchmark::kMicrosecond);

}  // namespace
