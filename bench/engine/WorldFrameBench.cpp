// One whole World frame (Tick) while a stroke grows: an object with a Rigidbody2D, an
// EdgeCollider2D and a LineRenderer gains one point per frame, 0.11 units apart, among 20
// circle waypoints and 4 box walls. The figure that counts is the frame time near `points`.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/Audio.h"
#include "platform/Device.h"
#include "platform/StoredSettings.h"
#include "platform/World.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Renderers.h"

namespace {

using namespace platform;

constexpr float kStep = 0.11f;

// The n-th point of a snake over the play area: rows of 45 steps, 4 steps up between rows;
// after 20 rows it starts again at the bottom, over itself.
Vec2 snakePoint(int n) {
    constexpr int kRow = 45, kRise = 4, kPeriod = kRow + kRise;
    int row = (n / kPeriod) % 20, at = n % kPeriod;
    float y = -4.4f + static_cast<float>(row * kRise) * kStep;
    bool leftToRight = row % 2 == 0;
    if (at <= kRow) {
        float x = -2.475f + static_cast<float>(at) * kStep;
        return {leftToRight ? x : -x, y};
    }
    float x = leftToRight ? 2.475f : -2.475f;
    return {x, y + static_cast<float>(at - kRow) * kStep};
}

// What the game's stroke does each frame: one more point for the line and the collider.
class Stroke : public Component {
  public:
    int target = 0;  // grows up to this many points
    std::vector<Vec2> points;
    void Update() override {
        if (static_cast<int>(points.size()) >= target) return;
        Vec2 p = snakePoint(static_cast<int>(points.size()));
        points.push_back(p);
        line_->positions.push_back(p);
        edge_->AddPoint(p);
    }
    void Start() override {
        line_ = GetComponent<LineRenderer>();
        edge_ = GetComponent<EdgeCollider2D>();
    }
    void truncate(size_t n) {
        points.resize(n);
        line_->positions.resize(n);
        edge_->SetPoints(points);
    }

  private:
    LineRenderer* line_ = nullptr;
    EdgeCollider2D* edge_ = nullptr;
};

class Counter : public Component {
  public:
    int begins = 0;
    void OnTriggerEnter2D(Collider2D*) override { ++begins; }
};

struct Game {
    ManualClock clock;
    BasicDevice device;
    MemorySettings settings;
    Resources resources{std::filesystem::temp_directory_path()};
    NullAudio audio;
    std::unique_ptr<World> world;
    Stroke* stroke = nullptr;
    std::vector<Counter*> waypoints;

    Game() {
        device.screen = {540, 960};
        world = std::make_unique<World>(
            WorldServices{&clock, &device, &settings, &resources, &audio, nullptr});
        for (int i = 0; i < 20; ++i) {
            GameObject* w = world->CreateGameObject("Waypoint");
            w->setLocalPosition({-2.0f + static_cast<float>(i % 4) * 1.33f,
                                 -4.0f + static_cast<float>(i / 4) * 2.0f});
            w->AddComponent<CircleCollider2D>()->setRadius(0.3f);
            waypoints.push_back(w->AddComponent<Counter>());
        }
        const std::pair<Vec2, Vec2> walls[] = {{{-2.9f, 0}, {0.2f, 10}},
                                               {{2.9f, 0}, {0.2f, 10}},
                                               {{0, 5.1f}, {6, 0.2f}},
                                               {{0, -5.1f}, {6, 0.2f}}};
        for (auto [at, size] : walls) {
            GameObject* w = world->CreateGameObject("Wall");
            w->setLocalPosition(at);
            w->AddComponent<BoxCollider2D>()->setSize(size);
        }
        GameObject* s = world->CreateGameObject("Stroke");
        s->AddComponent<Rigidbody2D>();
        s->AddComponent<LineRenderer>();
        s->AddComponent<EdgeCollider2D>();
        stroke = s->AddComponent<Stroke>();
        tick();
    }
    void tick() {
        clock.advance(Time::kFixedDeltaTime);
        world->Tick();
    }
};

// Frame time while the stroke stays within 10 points of `points`.
void BM_FrameNearPoints(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    Game game;
    game.stroke->target = points - 10;
    while (static_cast<int>(game.stroke->points.size()) < points - 10) game.tick();
    game.stroke->target = points + 10;
    for (auto _ : state) {
        if (static_cast<int>(game.stroke->points.size()) >= points + 10) {
            state.PauseTiming();
            game.stroke->truncate(static_cast<size_t>(points - 10));
            game.tick();
            state.ResumeTiming();
        }
        game.tick();
    }
    int begins = 0;
    for (auto* w : game.waypoints) begins += w->begins;
    state.counters["waypoint_begins"] = begins;
}
BENCHMARK(BM_FrameNearPoints)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The whole drawing: a new stroke grows from nothing to `points`; time per frame.
void BM_FramesGrowingStroke(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<Game>();
        game->stroke->target = points;
        state.ResumeTiming();
        for (int i = 0; i < points; ++i) game->tick();
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
    state.counters["frame_us"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * points,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FramesGrowingStroke)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
