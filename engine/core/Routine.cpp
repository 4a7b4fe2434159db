/*
 * Records what a suspended routine waits for and gives handles their stop and completion calls.
 * Each await_suspend writes its wait into the coroutine's promise, and resuming is left to the
 * scheduler. A Routine owns its coroutine frame until Release or a move hands it on.
 */
#include "engine/core/Routine.h"

#include "engine/core/Check.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Time.h"

namespace engine {

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) {
            handle_.destroy();
        }
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) {
        handle_.destroy();
    }
}

namespace {
// Clears what an earlier wait left behind, so callers must set their own fields after this call,
// not before.
void Suspend(Routine::Handle handle, RoutineWait::Kind kind) {
    RoutineWait& wait = handle.promise().wait;
    wait.kind = kind;
    wait.suspendedFrame = Time::frameCount();
    wait.until = nullptr;
    wait.awaited = nullptr;
}
}  // namespace

void WaitForNextFrame::await_suspend(Routine::Handle handle) const {
    Suspend(handle, RoutineWait::Kind::NextFrame);
}

void WaitForSeconds::await_suspend(Routine::Handle handle) const {
    Suspend(handle, RoutineWait::Kind::Seconds);
    // At game time 10.0, a wait of 2.5 seconds sets resumeAt to 12.5.
    handle.promise().wait.resumeAt = Time::timeAsDouble() + static_cast<double>(seconds);
}

void WaitUntil::await_suspend(Routine::Handle handle) const {
    Suspend(handle, RoutineWait::Kind::Until);
    handle.promise().wait.until = condition;
}

void WaitForPhysicsStep::await_suspend(Routine::Handle handle) const {
    Suspend(handle, RoutineWait::Kind::PhysicsStep);
}

void WaitForRoutine::await_suspend(Routine::Handle handle) const {
    // awaited is not null here, because await_ready returns true for a null one and the coroutine
    // then does not suspend.
    ENGINE_CHECK(awaited->coroutine != handle, "a routine cannot wait for itself");
    Suspend(handle, RoutineWait::Kind::Routine);
    handle.promise().wait.awaited = awaited;
}

void RoutineHandle::Stop() {
    if (state_ && state_->running()) {
        state_->scheduler->End(state_, RoutineOutcome::Stopped);
    }
}

void RoutineHandle::OnComplete(std::function<void(RoutineOutcome)> callback) {
    // Calling an empty std::function throws, so one is never queued or called.
    if (!callback) {
        return;
    }
    if (IsRunning()) {
        state_->onComplete.push_back(std::move(callback));
    } else {
        callback(outcome());
    }
}

}  // namespace engine
