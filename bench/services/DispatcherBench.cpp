/*
 * Times CallBackMainThreadBack::Update on an empty queue and on eight queued actions. Each
 * benchmark builds a Bench outside the timed loop, takes the dispatcher from instance and calls
 * Update directly, without ticking the world.
 */
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/Audio.h"
#include "platform/Device.h"
#include "platform/Resources.h"
#include "platform/StoredSettings.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "services/CallBackMainThreadBack.h"

namespace {

struct Bench {
    platform::ManualClock clock;
    platform::BasicDevice device;
    platform::MemorySettings settings;
    platform::Resources resources{std::filesystem::temp_directory_path()};
    platform::NullAudio audio;
    // Declared last because it takes the addresses of the members above; it is also destroyed
    // before them.
    platform::World world{
        platform::WorldServices{&clock, &device, &settings, &resources, &audio, nullptr}};
    Bench() { CallBackMainThreadBack::Initialize(); }
};

void EmptyDrain(benchmark::State& state) {
    Bench b;
    CallBackMainThreadBack* d = CallBackMainThreadBack::instance.get();
    for (auto _ : state) d->Update();
}
BENCHMARK(EmptyDrain);

// The time covers the eight Enqueue calls as well as the drain.
void DrainOfEightActions(benchmark::State& state) {
    Bench b;
    CallBackMainThreadBack* d = CallBackMainThreadBack::instance.get();
    auto q = CallBackMainThreadBack::Queue();
    int ran = 0;
    for (auto _ : state) {
        for (int i = 0; i < 8; ++i) q->Enqueue([&ran] { ++ran; });
        d->Update();
    }
    benchmark::DoNotOptimize(ran);
}
BENCHMARK(DrainOfEightActions);

}  // namespace
