#pragma once
// Routines: C++20 coroutines owned by a behaviour. A routine runs at once up to its first
// wait and then resumes in the frame loop:
//   co_await next_frame();        the next frame
//   co_await seconds(2.0);        after 2 s of scaled time (never in the frame it began)
//   co_await real_seconds(1.0);   after 1 s of real time
//   co_await next_physics_step(); after the next physics step
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

enum class WaitKind { None, NextFrame, ScaledSeconds, RealSeconds, PhysicsStep };

struct Wait {
    WaitKind kind = WaitKind::None;
    double seconds = 0.0;
};

class Routine {
public:
    struct promise_type {
        Wait wait;
        std::exception_ptr error;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    Handle release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

struct WaitAwaiter {
    Wait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = wait; }
    void await_resume() const noexcept {}
};

inline WaitAwaiter next_frame() { return {{WaitKind::NextFrame, 0.0}}; }
inline WaitAwaiter seconds(double s) { return {{WaitKind::ScaledSeconds, s}}; }
inline WaitAwaiter real_seconds(double s) { return {{WaitKind::RealSeconds, s}}; }
inline WaitAwaiter next_physics_step() { return {{WaitKind::PhysicsStep, 0.0}}; }

// Identifies a started routine so that it can be stopped; 0 is "none".
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

}  // namespace engine
