#pragma once
// Hands actions from any thread to the main thread: they run at the next per-frame drain, in
// the order queued, with no lock held.
//
// The queue belongs to the class, not to a dispatcher object: actions queued while no
// dispatcher exists wait for the first one created later. A frame with nothing queued reads one
// flag and takes no lock.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/WorldLocal.h"

// The class-wide queue. A worker thread may keep it (shared) so that a late callback never
// reaches into a world that has already ended.
struct MainThreadQueue {
    // Every access holds this lock.
    std::mutex adEventsQueueLock;
    std::vector<std::function<void()>> adEventsQueue;
    // Read without the lock. Every write and read is sequentially consistent, which is a full
    // barrier before each write and after each read (and, unlike a bare fence, something the
    // thread sanitizer understands).
    std::atomic<bool> adEventsQueueEmpty{true};
    // Whether a live dispatcher drains the queue; readable from any thread.
    std::atomic<bool> dispatcherActive{false};

    void Enqueue(std::function<void()> action);
    bool IsActive() const { return dispatcherActive.load(std::memory_order_acquire); }
};

class CallBackMainThreadBack : public platform::Component {
  public:
    static constexpr const char* kObjectName = "MobileAdsMainThreadExecuter";

    static inline platform::WorldLocal<platform::Ref<CallBackMainThreadBack>,
                                       CallBackMainThreadBack, 0>
        instance;

    // Main thread: creates the dispatcher object unless one is active.
    static void Initialize();
    // Any thread: a live dispatcher drains the queue.
    static bool IsActive();
    // Any thread: queues the action for the main thread.
    static void ExecuteInUpdate(std::function<void()> action);
    // Any thread: queues a call of the event.
    static void InvokeInUpdate(std::function<void()> eventParam);

    // The queue of the current world, made on first use.
    static std::shared_ptr<MainThreadQueue> Queue();

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

  private:
    std::shared_ptr<MainThreadQueue> queue_;
};
