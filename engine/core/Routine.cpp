#include "engine/core/Routine.h"

#include "engine/core/Component.h"
#include "engine/core/Time.h"

namespace engine {

void NoteRoutineEnded(RoutineState& state) {
    if (!state.running) {
        return;
    }
    state.running = false;
    if (Component* owner = state.ownerRef.get()) {
        --owner->routineCount_;
    }
}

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
void Suspend(Routine::Handle handle, RoutineWait::Kind kind) {
    RoutineWait& wait = handle.promise().wait;
    wait.kind = kind;
    wait.suspendedFrame = Time::frameCount();
    wait.until = nullptr;
}
}  // namespace

void WaitForNextFrame::await_suspend(Routine::Handle handle) const {
    Suspend(handle, RoutineWait::Kind::NextFrame);
}

void WaitForSeconds::await_suspend(Routine::Handle handle) const {
    Suspend(handle, RoutineWait::Kind::Seconds);
    handle.promise().wait.resumeAt = Time::timeAsDouble() + static_cast<double>(seconds);
}

void WaitUntil::await_suspend(Routine::Handle handle) const {
    Suspend(handle, RoutineWait::Kind::Until);
    handle.promise().wait.until = condition;
}

void WaitForPhysicsStep::await_suspend(Routine::Handle handle) const {
    Suspend(handle, RoutineWait::Kind::PhysicsStep);
}

void RoutineHandle::Stop() {
    if (state_) {
        NoteRoutineEnded(*state_);
    }
}

}  // namespace engine
