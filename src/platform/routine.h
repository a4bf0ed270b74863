#pragma once
// Resumable routines: the game's timed step lists written as straight-line C++20 coroutines.
// A routine is started on an owner behaviour; its first step runs at once, like a plain call,
// and it ends with its owner or when stopped through its handle. It waits on the engine's
// clocks, read once per frame, so every routine of a frame sees the same "now".
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace tf {

enum class WaitKind { None, NextFrame, GameSeconds, RealSeconds, Until };

// What a suspended routine is waiting for.
struct WaitRequest {
    WaitKind kind = WaitKind::None;
    double seconds = 0;
    std::function<bool()> predicate;
};

class Routine {
  public:
    struct promise_type {
        WaitRequest wait;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    // Hands the coroutine over to the scheduler.
    Handle Release() { return std::exchange(handle_, {}); }

  private:
    Handle handle_;
};

// Awaitables. Each records what the routine waits for; the scheduler decides when it resumes.
struct WaitAwaiter {
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept { h.promise().wait = std::move(request); }
    void await_resume() const noexcept {}
};

// Resume on the next frame.
inline WaitAwaiter NextFrame() {
    return {{WaitKind::NextFrame, 0, {}}};
}
// Resume once this many seconds of game time have passed (stands still while time is stopped).
inline WaitAwaiter WaitSeconds(double seconds) {
    return {{WaitKind::GameSeconds, seconds, {}}};
}
// Resume once this many seconds of real time have passed (runs while game time is stopped).
inline WaitAwaiter WaitRealSeconds(double seconds) {
    return {{WaitKind::RealSeconds, seconds, {}}};
}
// Resume on the first frame on which the predicate holds.
inline WaitAwaiter WaitUntil(std::function<bool()> predicate) {
    return {{WaitKind::Until, 0, std::move(predicate)}};
}

// Identifies a running routine so it can be stopped; 0 is no routine.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

}  // namespace tf
