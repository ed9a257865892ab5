/*
 * Tests the hand-over of work from any thread to the main thread. ExecuteInUpdate puts an action
 * in a shared queue, and the dispatcher component drains that queue once per world frame. The
 * queue exists apart from the dispatcher, so actions can be added before one is created, while it
 * is inactive or after its world is gone. The tests cover order per thread, nested queuing, the
 * dispatcher's life cycle and an action that throws.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Audio.h"
#include "platform/Device.h"
#include "platform/Resources.h"
#include "platform/StoredSettings.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "services/CallBackMainThreadBack.h"

namespace {

// A bare world with manual time. The world holds raw pointers to the services, so it is declared
// last: members are destroyed in reverse order, and the world goes while the services still exist.
class DispatcherTest : public ::testing::Test {
  protected:
    platform::ManualClock clock;
    platform::BasicDevice device;
    platform::MemorySettings settings;
    platform::Resources resources{std::filesystem::temp_directory_path()};
    platform::NullAudio audio;
    std::unique_ptr<platform::World> world = std::make_unique<platform::World>(
        platform::WorldServices{&clock, &device, &settings, &resources, &audio, nullptr});

    // The clock moves before the tick, so each frame sees 20 ms of new time.
    void Frame() {
        clock.advance(0.02);
        world->Tick();
    }
    // Walks the world's objects instead of asking the static instance, so a duplicate that the
    // instance does not point to would still be counted.
    int Dispatchers() {
        int n = 0;
        world->forEachObject([&](platform::GameObject& go) {
            n += go.GetComponent<CallBackMainThreadBack>() != nullptr;
        });
        return n;
    }
};

TEST_F(DispatcherTest, ActionsFromTwoThreadsRunAtTheNextDrainInEachThreadsOrder) {
    CallBackMainThreadBack::Initialize();
    constexpr int kEach = 2000;
    std::vector<std::pair<int, int>> ran;  // touched only on the main thread
    // The thread number and index are copied into each action, because the loop variable is long
    // gone when the action runs. Only the result list is captured by reference.
    auto producer = [&](int thread) {
        for (int i = 0; i < kEach; ++i)
            CallBackMainThreadBack::ExecuteInUpdate(
                [&ran, thread, i] { ran.emplace_back(thread, i); });
    };
    std::thread a(producer, 0), b(producer, 1);
    a.join();
    b.join();
    EXPECT_TRUE(ran.empty()) << "nothing runs off the frame loop";
    Frame();
    ASSERT_EQ(ran.size(), 2u * kEach);
    // Holds the index expected next from each thread. The threads may interleave freely, so (0,0),
    // (1,0), (0,1) passes, but (0,1) before (0,0) does not.
    int next[2] = {0, 0};
    for (auto [thread, i] : ran) EXPECT_EQ(i, next[thread]++) << "thread " << thread;

    // While the main thread drains frame after frame, nothing is lost or reordered.
    ran.clear();
    // Counts the producers still at work. Each lowers it after its last enqueue, so the main
    // thread keeps draining for as long as actions may arrive.
    std::atomic<int> running{2};
    auto busy = [&](int thread) {
        producer(thread);
        --running;
    };
    std::thread c(busy, 0), d(busy, 1);
    while (running > 0) Frame();
    c.join();
    d.join();
    // One more drain is needed: a producer may have queued its last actions after the loop's final
    // frame had taken its batch.
    Frame();
    ASSERT_EQ(ran.size(), 2u * kEach);
    next[0] = next[1] = 0;
    // Asserts rather than expects, so a broken order stops at the first wrong entry instead of
    // reporting thousands.
    for (auto [thread, i] : ran) ASSERT_EQ(i, next[thread]++) << "thread " << thread;
}

TEST_F(DispatcherTest, AnActionQueuedDuringADrainRunsNextFrame) {
    CallBackMainThreadBack::Initialize();
    std::vector<std::string> ran;
    CallBackMainThreadBack::ExecuteInUpdate([&] {
        ran.push_back("first");
        // The running drain has already fixed its batch, so this action waits. That keeps an
        // action which queues itself again from holding a frame forever.
        CallBackMainThreadBack::ExecuteInUpdate([&] { ran.push_back("queued by first"); });
    });
    CallBackMainThreadBack::ExecuteInUpdate([&] { ran.push_back("second"); });
    Frame();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    Frame();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "queued by first"}));
}

TEST_F(DispatcherTest, ActionsQueuedBeforeAnyDispatcherRunAtTheFirstDrainOfALaterOne) {
    int ran = 0;
    EXPECT_FALSE(CallBackMainThreadBack::IsActive());
    // Joining at once puts the action in the queue before the frames below, so the result does not
    // depend on thread timing.
    std::thread([&] { CallBackMainThreadBack::ExecuteInUpdate([&] { ++ran; }); }).join();
    CallBackMainThreadBack::ExecuteInUpdate(nullptr);  // an action bound to nothing is skipped
    Frame();
    EXPECT_EQ(ran, 0);
    CallBackMainThreadBack::Initialize();
    Frame();
    EXPECT_EQ(ran, 1);
}

TEST_F(DispatcherTest, OneDispatcherAtATimeAndANewOneAfterTheOldWentInactive) {
    CallBackMainThreadBack::Initialize();
    // A repeated call is harmless while an active dispatcher exists, so callers need not check
    // first.
    CallBackMainThreadBack::Initialize();
    EXPECT_EQ(Dispatchers(), 1);
    ASSERT_TRUE(CallBackMainThreadBack::instance);
    platform::GameObject* first = CallBackMainThreadBack::instance->gameObject();
    EXPECT_EQ(first->name(), CallBackMainThreadBack::kObjectName);
    EXPECT_TRUE(CallBackMainThreadBack::IsActive());

    first->SetActive(false);
    EXPECT_FALSE(CallBackMainThreadBack::IsActive());
    int ran = 0;
    CallBackMainThreadBack::ExecuteInUpdate([&] { ++ran; });
    Frame();
    EXPECT_EQ(ran, 0) << "an inactive dispatcher does not drain";

    // Only an active dispatcher blocks a new one. The replacement gets its own object and also
    // drains the action queued while the old one was off, because the queue is shared.
    CallBackMainThreadBack::Initialize();
    EXPECT_TRUE(CallBackMainThreadBack::IsActive());
    EXPECT_NE(CallBackMainThreadBack::instance->gameObject(), first);
    Frame();
    EXPECT_EQ(ran, 1);

    // It survives a scene load.
    world->RegisterScene("Other", [](platform::World&) {});
    world->LoadScene("Other");
    Frame();
    EXPECT_TRUE(CallBackMainThreadBack::IsActive());

    world->Destroy(CallBackMainThreadBack::instance->gameObject());
    Frame();
    EXPECT_FALSE(CallBackMainThreadBack::IsActive());
}

TEST_F(DispatcherTest, AThrowingActionEndsThatFramesRunAndDropsTheRest) {
    CallBackMainThreadBack::Initialize();
    std::vector<int> ran;
    CallBackMainThreadBack::ExecuteInUpdate([&] { ran.push_back(1); });
    CallBackMainThreadBack::ExecuteInUpdate([] { throw std::runtime_error("boom"); });
    CallBackMainThreadBack::ExecuteInUpdate([&] { ran.push_back(3); });
    // Update is called directly so that the exception reaches this check without passing through
    // the world's frame.
    EXPECT_THROW(CallBackMainThreadBack::instance->Update(), std::runtime_error);
    EXPECT_EQ(ran, (std::vector<int>{1}));
    // The lock was not left taken: a worker can still queue, and the next drain runs it.
    std::thread([&] { CallBackMainThreadBack::ExecuteInUpdate([&] { ran.push_back(4); }); }).join();
    CallBackMainThreadBack::instance->Update();
    // Action 3 was already taken out of the queue with its batch, so it is lost and the result is
    // 1, 4 and not 1, 3, 4.
    EXPECT_EQ(ran, (std::vector<int>{1, 4}));
}

TEST_F(DispatcherTest, AWorkerKeepingTheQueueOutlivesTheWorld) {
    // Shared ownership is what lets a worker hold on to the queue and use it after the dispatcher
    // and its world have been destroyed.
    std::shared_ptr<MainThreadQueue> queue = CallBackMainThreadBack::Queue();
    CallBackMainThreadBack::Initialize();
    EXPECT_TRUE(queue->IsActive());
    world.reset();
    // A late answer after the game ended is simply not run.
    queue->Enqueue([] { FAIL() << "ran after the world ended"; });
    // The late action is accepted and stays queued. With no dispatcher left in this test, nothing
    // drains it.
    EXPECT_FALSE(queue->adEventsQueueEmpty);
}

}  // namespace
