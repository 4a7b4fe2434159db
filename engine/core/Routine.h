#pragma once

#include "engine/core/Object.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class Component;

// What a suspended routine waits for before the runtime resumes it.
struct RoutineWait {
    enum class Kind { NextFrame, Seconds, Until, PhysicsStep };
    Kind kind = Kind::NextFrame;
    double resumeAt = 0.0;  // game time, for Seconds
    int suspendedFrame = 0;
    std::function<bool()> until;
};

// A resumable routine: a coroutine returning Routine, started on a component with
// Component::StartRoutine. It runs at once up to its first wait; the runtime resumes it once per
// frame after Update (or after a physics step for WaitForPhysicsStep). It stops when its object is
// deactivated or destroyed, or through its handle.
class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    Handle Release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle handle) : handle_(handle) {}
    Handle handle_;
};

// Awaitables. Each resumes no earlier than the next frame, except WaitForPhysicsStep, which
// resumes after the next physics step (possibly later in the same frame).
struct WaitForNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const;
    void await_resume() const noexcept {}
};

// Waits this many seconds of game time (scaled). Reusable: each co_await starts a new wait.
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const;
    void await_resume() const noexcept {}
};

// Waits until the condition holds, tested once per frame from the next frame on.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const;
    void await_resume() const noexcept {}
};

struct WaitForPhysicsStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const;
    void await_resume() const noexcept {}
};

// Shared state between the scheduler and the handles given out for one routine.
struct RoutineState {
    Routine::Handle coroutine;
    Component* owner = nullptr;
    Ref<Component> ownerRef;
    bool running = true;
};

// A handle to a started routine: tests whether it still runs and stops it.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineState> state) : state_(std::move(state)) {}

    bool IsRunning() const { return state_ && state_->running; }
    void Stop();
    explicit operator bool() const { return state_ != nullptr; }

private:
    std::shared_ptr<RoutineState> state_;
};

}  // namespace engine
