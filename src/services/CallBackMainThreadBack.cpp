/*
 * Carries callbacks to the main thread through a locked queue and a flag. Enqueue adds an action
 * under the lock, and the dispatcher's Update takes the whole batch out and runs it after
 * releasing the lock. Awake has to fetch the shared queue before OnEnable marks it as served;
 * OnDisable removes that mark.
 */
#include "services/CallBackMainThreadBack.h"

#include <atomic>
#include <utility>

#include "platform/World.h"

namespace {
struct QueueSlot {
    std::shared_ptr<MainThreadQueue> queue = std::make_shared<MainThreadQueue>();
};
}  // namespace

void MainThreadQueue::Enqueue(std::function<void()> action) {
    std::lock_guard<std::mutex> hold(adEventsQueueLock);
    adEventsQueue.push_back(std::move(action));
    // Set while the lock is still held, as in Update, so the flag and the queue agree whenever the
    // lock is free.
    adEventsQueueEmpty.store(false, std::memory_order_seq_cst);
}

std::shared_ptr<MainThreadQueue> CallBackMainThreadBack::Queue() {
    return platform::World::current().context<QueueSlot>().queue;
}

void CallBackMainThreadBack::Initialize() {
    if (IsActive()) return;
    auto& w = platform::World::current();
    platform::GameObject* go = w.CreateGameObject(kObjectName);
    w.DontDestroyOnLoad(go);
    instance = go->AddComponent<CallBackMainThreadBack>();
}

bool CallBackMainThreadBack::IsActive() {
    return Queue()->IsActive();
}

void CallBackMainThreadBack::ExecuteInUpdate(std::function<void()> action) {
    Queue()->Enqueue(std::move(action));
}

void CallBackMainThreadBack::InvokeInUpdate(std::function<void()> eventParam) {
    ExecuteInUpdate([eventParam = std::move(eventParam)] {
        if (eventParam) eventParam();
    });
}

void CallBackMainThreadBack::Awake() {
    queue_ = Queue();
    world().DontDestroyOnLoad(gameObject());
}

void CallBackMainThreadBack::OnEnable() {
    if (!instance) instance = this;
    // Only the registered dispatcher sets the mark, and the same test in OnDisable keeps a second
    // one from clearing it.
    if (instance.get() == this) queue_->dispatcherActive.store(true, std::memory_order_release);
}

void CallBackMainThreadBack::Update() {
    MainThreadQueue& q = *queue_;
    if (q.adEventsQueueEmpty.load(std::memory_order_seq_cst)) return;

    std::vector<std::function<void()>> staged;
    {
        std::lock_guard<std::mutex> hold(q.adEventsQueueLock);
        // Swapping empties the queue in one step, so an action may queue another while it runs:
        // the lock is free by then, and the new action waits for a later Update.
        staged.swap(q.adEventsQueue);
        q.adEventsQueueEmpty.store(true, std::memory_order_seq_cst);
    }
    // A throwing action ends this frame's run; the actions after it were taken off the queue
    // and are not run.
    for (auto& action : staged)
        if (action) action();
}

void CallBackMainThreadBack::OnDisable() {
    if (instance.get() == this) {
        instance = nullptr;
        queue_->dispatcherActive.store(false, std::memory_order_release);
    }
}
