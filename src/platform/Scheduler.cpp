/*
 * Runs delayed calls and coroutines on behalf of owning components, using the clock values passed
 * in with each call. New work is appended to two lists; a coroutine also runs at once up to its
 * first wait. Each pass handles delayed calls first, then sequences. Cancelling and stopping only
 * set flags, and the pass erases flagged entries after its loops, so indices stay valid while
 * callbacks run.
 */
#include "platform/Scheduler.h"

#include <algorithm>

#include "platform/Component.h"
#include "platform/Guard.h"
#include "platform/Log.h"

namespace platform {

Scheduler::~Scheduler() {
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
}

void Scheduler::invoke(Component* owner, std::string name, float delay, float repeat,
                       std::function<void()> fn, const Time& now) {
    // The due time is absolute and a negative delay counts as zero; a negative repeat means the
    // call fires once. At time 10, delay 2 and repeat 0.5 give 12, then 12.5.
    calls_.push_back(
        {owner, owner, std::move(name), now.time + std::max(0.0f, delay), repeat, std::move(fn)});
}

void Scheduler::cancel(const Component* owner, const std::string* name) {
    // A null name cancels all of the owner's calls.
    for (auto& c : calls_)
        if (c.key == owner && (!name || c.name == *name)) c.cancelled = true;
}

bool Scheduler::isInvoking(const Component* owner, const std::string& name) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
        return c.key == owner && !c.cancelled && c.name == name && c.owner;
    });
}

void Scheduler::start(Component* owner, Co co, const Time& now) {
    // The handle is owned here from now on, so each path must destroy it or leave it in the list.
    Co::Handle h = co.release();
    if (!h) return;
    if (!owner->gameObject()->activeInHierarchy()) {
        Log::write("Coroutine couldn't be started because the game object '" +
                   owner->gameObject()->name() + "' is inactive!");
        h.destroy();
        return;
    }
    routines_.push_back({owner, owner, h, now.frameCount, now.time, now.realtimeSinceStartup});
    // Runs synchronously up to its first wait. It may start sequences itself, which grows the
    // list under it: resume a copy, then find the entry again by its handle.
    Routine first = routines_.back();
    bool alive = resume(first, now);
    auto it = std::find_if(routines_.begin(), routines_.end(),
                           [&](const Routine& r) { return r.handle == h; });
    if (alive) {
        // Only the times are copied back, so a dead flag set by stopAll during the first run
        // survives.
        it->frame = first.frame;
        it->startGame = first.startGame;
        it->startReal = first.startReal;
    } else {
        // Entries past the one run() is resuming may move: it only walks the earlier ones.
        h.destroy();
        routines_.erase(it);
    }
}

void Scheduler::stopAll(const Component* owner) {
    for (auto& r : routines_)
        if (r.key == owner) r.dead = true;
}

bool Scheduler::resume(Routine& r, const Time& now) {
    r.handle.promise().request = {};
    r.handle.resume();
    if (auto err = r.handle.promise().error) {
        // The sequence ends there; its owner and every other sequence go on.
        r.handle.promise().error = nullptr;
        reportFailure("sequence", r.owner.get(), err);
        return false;
    }
    if (r.handle.done()) return false;
    r.frame = now.frameCount;
    r.startGame = now.time;
    r.startReal = now.realtimeSinceStartup;
    return true;
}

bool Scheduler::due(const Routine& r, const Time& now) const {
    const WaitRequest& w = r.handle.promise().request;
    switch (w.kind) {
        case WaitRequest::Kind::None:
        case WaitRequest::Kind::NextFrame:
            // Strictly greater, so a sequence resumed in frame 7 waits for frame 8 at the
            // earliest.
            return now.frameCount > r.frame;
        case WaitRequest::Kind::GameSeconds:
            return now.time - r.startGame >= w.seconds - 1e-6;
        case WaitRequest::Kind::RealSeconds:
            return now.realtimeSinceStartup - r.startReal >= w.seconds - 1e-6;
    }
    return false;
}

void Scheduler::run(const Time& now) {
    // Delayed calls.
    size_t n = calls_.size();
    for (size_t i = 0; i < n; ++i) {
        if (calls_[i].cancelled || !calls_[i].owner) {
            calls_[i].cancelled = true;
            continue;
        }
        if (calls_[i].due > now.time + 1e-6) continue;
        // The call may add calls (and reallocate the list): run copies.
        auto fn = calls_[i].fn;
        Component* owner = calls_[i].owner.get();
        if (calls_[i].repeat >= 0)
            calls_[i].due += std::max(calls_[i].repeat, 0.0001f);
        else
            calls_[i].cancelled = true;
        try {
            fn();
        } catch (...) {
            reportFailure(calls_[i].name, owner, std::current_exception());
        }
    }
    std::erase_if(calls_, [](const Call& c) { return c.cancelled || !c.owner; });

    // Sequences: dropped when their owner is gone or inactive.
    size_t m = routines_.size();
    for (size_t i = 0; i < m; ++i) {
        Routine& r = routines_[i];
        if (r.dead) continue;
        Component* owner = r.owner.get();
        // Checked before the wait, so deactivating the object ends its sequences for good, while
        // delayed calls carry on.
        if (!owner || !owner->gameObject()->activeInHierarchy()) {
            r.dead = true;
            continue;
        }
        if (!due(r, now)) continue;
        Routine copy = r;
        bool alive = resume(copy, now);
        Routine& again = routines_[i];  // resume may have started new sequences
        again.frame = copy.frame;
        again.startGame = copy.startGame;
        again.startReal = copy.startReal;
        if (!alive) again.dead = true;
    }
    // A sequence may stop itself through stopAll, and its frame cannot be destroyed while it is
    // executing, so this waits until none is running.
    for (auto& r : routines_)
        if (r.dead && r.handle) {
            r.handle.destroy();
            r.handle = {};
        }
    std::erase_if(routines_, [](const Routine& r) { return !r.handle; });
}

}  // namespace platform
