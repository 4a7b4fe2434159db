#include "engine/core/RoutineScheduler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine {

void NoteRoutineEnded(RoutineState& state);

RoutineScheduler::~RoutineScheduler() {
    Clear();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    Routine::Handle coroutine = routine.Release();
    if (!coroutine) {
        return {};
    }
    if (!owner || !owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
        coroutine.destroy();
        return {};
    }
    auto state = std::make_shared<RoutineState>();
    state->coroutine = coroutine;
    state->owner = owner;
    state->ownerRef = Ref<Component>(owner);
    ++owner->routineCount_;
    states_.push_back(state);
    Step(state);
    return RoutineHandle(state);
}

bool RoutineScheduler::Ready(const RoutineState& state, ResumePoint point) const {
    const RoutineWait& wait = state.coroutine.promise().wait;
    if (wait.kind == RoutineWait::Kind::PhysicsStep) {
        return point == ResumePoint::PhysicsStep;
    }
    if (point != ResumePoint::Frame || Time::frameCount() <= wait.suspendedFrame) {
        return false;
    }
    switch (wait.kind) {
        case RoutineWait::Kind::NextFrame:
            return true;
        case RoutineWait::Kind::Seconds:
            return Time::timeAsDouble() + 1e-7 >= wait.resumeAt;
        case RoutineWait::Kind::Until:
            return !wait.until || wait.until();
        case RoutineWait::Kind::PhysicsStep:
            break;
    }
    return false;
}

void RoutineScheduler::Step(const std::shared_ptr<RoutineState>& state) {
    ++resuming_;
    {
        HookScope scope(*state->owner);
        state->coroutine.resume();
    }
    --resuming_;
    if (state->coroutine.done()) {
        NoteRoutineEnded(*state);
        if (std::exception_ptr error = state->coroutine.promise().error) {
            state->coroutine.promise().error = nullptr;
            std::rethrow_exception(error);
        }
    }
}

void RoutineScheduler::Resume(ResumePoint point) {
    const std::size_t count = states_.size();
    for (std::size_t i = 0; i < count; ++i) {
        std::shared_ptr<RoutineState> state = states_[i];
        if (!state->running) {
            continue;
        }
        if (!state->ownerRef) {
            NoteRoutineEnded(*state);
            continue;
        }
        if (Ready(*state, point)) {
            Step(state);
        }
    }
    if (resuming_ == 0) {
        Sweep();
    }
}

void RoutineScheduler::Sweep() {
    std::erase_if(states_, [](const std::shared_ptr<RoutineState>& state) {
        if (state->running) {
            return false;
        }
        state->coroutine.destroy();
        return true;
    });
}

void RoutineScheduler::StopAllOf(const Component* owner) {
    if (!owner || owner->routineCount_ == 0) {
        return;
    }
    for (const auto& state : states_) {
        if (state->running && state->owner == owner) {
            NoteRoutineEnded(*state);
        }
    }
}

void RoutineScheduler::Clear() {
    for (const auto& state : states_) {
        NoteRoutineEnded(*state);
    }
    if (resuming_ == 0) {
        Sweep();
    }
}

std::size_t RoutineScheduler::RunningCount() const {
    std::size_t count = 0;
    for (const auto& state : states_) {
        count += state->running ? 1 : 0;
    }
    return count;
}

}  // namespace engine
