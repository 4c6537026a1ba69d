// Timed routines on C++20 coroutines. A routine is a function returning `Routine` that
// co_awaits the engine's waits:
//
//     Routine Countdown() {
//         while (timeLeft > 0) { timeLeft -= Time::DeltaTime(); co_await NextFrame(); }
//     }
//     handle = StartCoroutine(Countdown());
//
// A started routine runs at once up to its first wait, then resumes in the routines phase of
// the frame (or at the end of the frame for EndOfFrame). It is stopped with its owner component
// (destroyed, or its object deactivated) and by StopCoroutine. A routine may co_await another
// Routine: the inner one runs to completion first.
#pragma once

#include <coroutine>
#include <functional>
#include <memory>

namespace Platform::Engine {

class Routine {
public:
    struct promise_type {
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool Valid() const { return static_cast<bool>(handle_); }
    std::coroutine_handle<promise_type> Release() {
        auto h = handle_;
        handle_ = nullptr;
        return h;
    }

    // Awaiting a routine runs it inside the current one.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent);
    void await_resume() const noexcept {}

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    std::coroutine_handle<promise_type> handle_;
};

// What a started routine is waiting for.
struct RoutineWake {
    enum class Kind { Now, ScaledSeconds, UnscaledSeconds, NextFrame, EndOfFrame, Until };
    Kind kind = Kind::Now;
    double at = 0;                 // game seconds (scaled or unscaled) to resume at
    long long frame = 0;           // frame after which it may resume
    std::function<bool()> until;   // resume once this returns true
};

struct RoutineState {
    bool running = true;
};

// Refers to a started routine; reads as not running once it finished or was stopped.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
    bool IsRunning() const { return state_ && state_->running; }
    explicit operator bool() const { return static_cast<bool>(state_); }
    const std::shared_ptr<RoutineState>& State() const { return state_; }
    void Reset() { state_.reset(); }

private:
    std::shared_ptr<RoutineState> state_;
};

namespace RoutineAwaiters {
void Suspend(RoutineWake wake);
}

// Waits `seconds` of scaled game time (at least until the next frame).
struct Wait {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const;
    void await_resume() const noexcept {}
};

// Waits `seconds` of unscaled time.
struct WaitRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const;
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const;
    void await_resume() const noexcept {}
};

// Resumes in the first routines phase in which `condition` holds (checked once per frame).
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition && condition(); }
    void await_suspend(std::coroutine_handle<>) const;
    void await_resume() const noexcept {}
};

}  // namespace Platform::Engine
