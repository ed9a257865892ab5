#pragma once
// Timed sequences as C++20 coroutines.
//
//   Co RunShowHand() { co_await wait(1.0f); ...; }
//   StartCoroutine(RunShowHand());
//
// A sequence is owned by the component that started it; the engine resumes it when its wait is
// over and drops it when the owner's object becomes inactive or is destroyed.
#include <exception>
#include <utility>

#include "platform/Compat.h"  // <coroutine>

namespace platform {

struct WaitRequest {
    enum class Kind { None, NextFrame, GameSeconds, RealSeconds } kind = Kind::None;
    float seconds = 0;
};

class Co {
  public:
    struct promise_type {
        WaitRequest request;
        std::exception_ptr error;
        Co get_return_object() {
            return Co(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Co() = default;
    explicit Co(Handle h) : h_(h) {}
    Co(Co&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Co& operator=(Co&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Co(const Co&) = delete;
    Co& operator=(const Co&) = delete;
    ~Co() { reset(); }

    Handle release() { return std::exchange(h_, {}); }

  private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_{};
};

struct WaitAwaiter {
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Co::Handle h) noexcept { h.promise().request = request; }
    void await_resume() const noexcept {}
};

// Resume after this many seconds of game (scaled) time.
inline WaitAwaiter wait(float seconds) {
    return {{WaitRequest::Kind::GameSeconds, seconds}};
}
// Resume after this many seconds of real time, whatever the time scale.
inline WaitAwaiter waitRealtime(float seconds) {
    return {{WaitRequest::Kind::RealSeconds, seconds}};
}
// Resume in the next frame.
inline WaitAwaiter nextFrame() {
    return {{WaitRequest::Kind::NextFrame, 0}};
}

}  // namespace platform
