#pragma once

#include "engine/core/Object.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Component;
class RoutineScheduler;
struct RoutineState;

// How a routine ended, or that it has not yet.
enum class RoutineOutcome {
    Running,
    Succeeded,  // ran to its end
    Stopped,    // its owner was deactivated or destroyed, or it was stopped
    Failed,     // an exception left its body (logged with its owner)
};

// What a suspended routine waits for before the runtime resumes it.
struct RoutineWait {
    enum class Kind { NextFrame, Seconds, Until, PhysicsStep, Routine };
    Kind kind = Kind::NextFrame;
    double resumeAt = 0.0;  // game time, for Seconds
    int suspendedFrame = 0;
    std::function<bool()> until;
    std::shared_ptr<const RoutineState> awaited;  // for Routine
};

// A resumable routine: a coroutine returning Routine, started on a component with
// Component::StartRoutine. It runs at once up to its first wait; the runtime resumes it once per
// frame after Update (or after a physics step for WaitForPhysicsStep). It stops when its object is
// deactivated or destroyed, or through its handle. An exception thrown in its body ends it as
// failed, with a log line naming its owner; the frame goes on.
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

// Shared between the scheduler and the handles given out for one routine.
struct RoutineState {
    Routine::Handle coroutine;
    Component* owner = nullptr;
    Ref<Component> ownerRef;
    RoutineScheduler* scheduler = nullptr;  // set while running
    RoutineOutcome outcome = RoutineOutcome::Running;
    std::vector<std::function<void(RoutineOutcome)>> onComplete;

    bool running() const { return outcome == RoutineOutcome::Running; }
};

// Awaitables. Each resumes no earlier than the next frame, except WaitForPhysicsStep, which
// resumes after the next physics step (possibly later in the same frame), and WaitForRoutine.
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

// Waits until the condition holds, tested once per frame from the next frame on. A condition
// that throws fails the routine.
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

// Waits until another routine has ended, with any outcome, and gives that outcome. Does not wait
// at all for one that has already ended (or never started: Stopped). Otherwise it resumes at the
// first routine point (after Update, or after a physics step) at which the other has ended, in
// the same pass when the other ends in it. A routine waiting for itself is a failed check.
// Written `co_await handle`.
struct WaitForRoutine {
    std::shared_ptr<const RoutineState> awaited;
    bool await_ready() const noexcept { return !awaited || !awaited->running(); }
    void await_suspend(Routine::Handle handle) const;
    RoutineOutcome await_resume() const noexcept {
        return awaited ? awaited->outcome : RoutineOutcome::Stopped;
    }
};

// A handle to a started routine: its outcome, a way to stop it, a completion callback, and an
// awaitable for other routines. An empty handle (a start that was refused) reads Stopped.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineState> state) : state_(std::move(state)) {}

    RoutineOutcome outcome() const { return state_ ? state_->outcome : RoutineOutcome::Stopped; }
    bool IsRunning() const { return state_ && state_->running(); }
    // Ends a running routine as Stopped; it is not resumed again.
    void Stop();
    // Calls `callback` with the outcome once the routine has ended: at the routine point that
    // follows the end (after Update, or after a physics step), never inside the hook or the
    // destruction that ended it; at once when it has already ended. Callbacks still waiting when
    // the runtime shuts down are dropped. A callback that captures a component should hold it by
    // Ref: the component may be gone by then.
    void OnComplete(std::function<void(RoutineOutcome)> callback);
    explicit operator bool() const { return state_ != nullptr; }

    WaitForRoutine operator co_await() const { return WaitForRoutine{state_}; }

private:
    std::shared_ptr<RoutineState> state_;
};

}  // namespace engine
