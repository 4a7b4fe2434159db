/*
 * Carries each coroutine from its start to its end. Start steps a new routine at once; Resume
 * later asks Ready about each wait and calls Step when it is over, and Step turns a finished body
 * into End or Fail. Ending marks the state and queues its callbacks but leaves the coroutine frame
 * in place. Sweep destroys the frame later, once resuming_ is back to zero, so a routine may stop
 * itself or others while bodies are still on the stack.
 */
#include "engine/core/RoutineScheduler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <exception>
#include <stdexcept>

namespace engine {
namespace {

std::string Describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& thrown) {
        return thrown.what();
    } catch (...) {
        return "an exception that is not a std::exception";
    }
}

// Counts a pass of resuming (possibly nested, as routines start routines), so that ended
// routines are swept only when no coroutine is executing.
class ResumingScope {
public:
    explicit ResumingScope(int& resuming) : resuming_(resuming) { ++resuming_; }
    ~ResumingScope() { --resuming_; }
    ResumingScope(const ResumingScope&) = delete;
    ResumingScope& operator=(const ResumingScope&) = delete;

private:
    int& resuming_;
};

}  // namespace

RoutineScheduler::~RoutineScheduler() {
    Clear();
}

// A body that never waits has already ended when the handle is returned; its callbacks and its
// frame are left for the next Resume.
RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    Routine::Handle coroutine = routine.Release();
    if (!coroutine) {
        return {};
    }
    if (!owner || !owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
        // Release gave up ownership and no state holds the coroutine yet, so Sweep would never
        // find it.
        coroutine.destroy();
        return {};
    }
    auto state = std::make_shared<RoutineState>();
    state->coroutine = coroutine;
    state->owner = owner;
    state->ownerRef = Ref<Component>(owner);
    state->scheduler = this;
    // Matched by the decrement in End; StopAllOf relies on it to skip the scan.
    ++owner->routineCount_;
    // Listed before the first step, so that the body can already be stopped while it runs.
    states_.push_back(state);
    Step(state);
    return RoutineHandle(state);
}

void RoutineScheduler::End(const std::shared_ptr<RoutineState>& state, RoutineOutcome outcome) {
    // The first outcome wins: a routine that stops itself and then returns stays Stopped, although
    // Step calls End again.
    if (!state->running()) {
        return;
    }
    state->outcome = outcome;
    state->scheduler = nullptr;
    // Makes Resume look again for routines that wait on this one.
    endedInPass_ = true;
    if (Component* owner = state->ownerRef.get()) {
        --owner->routineCount_;
    }
    if (!state->onComplete.empty()) {
        completed_.push_back(state);
    }
}

void RoutineScheduler::Fail(const std::shared_ptr<RoutineState>& state,
                            const std::exception_ptr& error) {
    const Component* owner = state->ownerRef.get();
    Log::Error(Log::Compose("Routine of {0} failed: {1}",
                            owner ? owner->Describe() : std::string("a destroyed component"),
                            Describe(error)));
    End(state, RoutineOutcome::Failed);
}

// The first switch settles the waits that do not depend on the frame count. The others pass only
// at a Frame point of a later frame: with suspendedFrame 5, the pass of frame 5 is refused and
// that of frame 6 may go on.
bool RoutineScheduler::Ready(const std::shared_ptr<RoutineState>& state, ResumePoint point) {
    const RoutineWait& wait = state->coroutine.promise().wait;
    switch (wait.kind) {
        case RoutineWait::Kind::PhysicsStep:
            return point == ResumePoint::PhysicsStep;
        case RoutineWait::Kind::Routine:
            return !wait.awaited->running();
        default:
            break;
    }
    if (point != ResumePoint::Frame || Time::frameCount() <= wait.suspendedFrame) {
        return false;
    }
    switch (wait.kind) {
        case RoutineWait::Kind::Seconds:
            // The allowance absorbs rounding in the summed time: 1.99999995 counts as having
            // reached 2.0.
            return Time::timeAsDouble() + 1e-7 >= wait.resumeAt;
        case RoutineWait::Kind::Until:
            if (!wait.until) {
                return true;
            }
            try {
                HookScope scope(*state->owner);
                return wait.until();
            } catch (...) {
                // The routine ends while still suspended; returning false keeps the caller from
                // resuming it.
                Fail(state, std::current_exception());
                return false;
            }
        default:
            return true;
    }
}

// Needs a suspended coroutine that is not done. The inner block closes both scopes before the
// result is handled, so failures are logged and ended outside the owner's HookScope.
void RoutineScheduler::Step(const std::shared_ptr<RoutineState>& state) {
    {
        ResumingScope resuming(resuming_);
        HookScope scope(*state->owner);
        state->coroutine.resume();
    }
    if (!state->coroutine.done()) {
        return;
    }
    if (std::exception_ptr error = std::exchange(state->coroutine.promise().error, nullptr)) {
        // Also logged when the routine was stopped before it threw: nothing thrown goes unseen.
        if (state->running()) {
            Fail(state, error);
        } else {
            Log::Error(Log::Compose("Routine of {0}, stopped, then threw: {1}",
                                    state->owner->Describe(), Describe(error)));
        }
    } else {
        End(state, RoutineOutcome::Succeeded);
    }
}

void RoutineScheduler::Resume(ResumePoint point) {
    {
        ResumingScope resuming(resuming_);
        // A running routine's owner is alive: a component stops its routines as it goes.
        auto visit = [this, point](const std::shared_ptr<RoutineState>& state) {
            if (state->running() && Ready(state, point)) {
                Step(state);
            }
        };
        // Cleared first, so that only endings from this pass cause the extra rounds below.
        endedInPass_ = false;
        // Copies, not references: a resumed routine may start others, growing the list.
        const std::size_t count = states_.size();
        // The count is taken beforehand: routines started during the pass have already run to
        // their first wait and are not visited by this loop. Indices stay valid because nothing is
        // swept while resuming_ is above zero.
        for (std::size_t i = 0; i < count; ++i) {
            visit(std::shared_ptr<RoutineState>(states_[i]));
        }
        // Repeats until a round ends nothing, which settles chains in one pass. With C waiting for
        // B and B for A, listed as C, B, A: A ends in the loop above, the first round ends B after
        // passing C, and the second resumes C.
        while (endedInPass_) {
            endedInPass_ = false;
            for (std::size_t i = 0; i < states_.size(); ++i) {
                std::shared_ptr<RoutineState> state = states_[i];
                if (state->running() &&
                    state->coroutine.promise().wait.kind == RoutineWait::Kind::Routine) {
                    visit(state);
                }
            }
        }
    }
    // A nested call leaves completions and sweeping to the outermost one.
    if (resuming_ == 0) {
        RunCompletions();
        Sweep();
    }
}

void RoutineScheduler::RunCompletions() {
    // Callbacks may start and stop routines, which may queue more.
    while (!completed_.empty()) {
        std::vector<std::shared_ptr<RoutineState>> batch;
        // Swapping leaves completed_ free to grow while this batch is walked.
        batch.swap(completed_);
        for (const std::shared_ptr<RoutineState>& state : batch) {
            std::vector<std::function<void(RoutineOutcome)>> callbacks;
            callbacks.swap(state->onComplete);
            for (auto& callback : callbacks) {
                callback(state->outcome);
            }
        }
    }
}

void RoutineScheduler::Sweep() {
    // Destroying a frame runs the destructors of its locals, which may start routines: take the
    // ended ones out of the list first.
    std::vector<std::shared_ptr<RoutineState>> ended;
    std::erase_if(states_, [&ended](const std::shared_ptr<RoutineState>& state) {
        if (state->running()) {
            return false;
        }
        ended.push_back(state);
        return true;
    });
    for (const std::shared_ptr<RoutineState>& state : ended) {
        state->coroutine.destroy();
        // Handles share the state and may outlive the frame, so no dangling coroutine handle is
        // left in it.
        state->coroutine = {};
    }
}

// End does not erase from states_, so the indices hold; the frames go at the next sweep.
void RoutineScheduler::StopAllOf(const Component* owner) {
    if (!owner || owner->routineCount_ == 0) {
        return;
    }
    for (std::size_t i = 0; i < states_.size(); ++i) {
        if (states_[i]->running() && states_[i]->owner == owner) {
            End(std::shared_ptr<RoutineState>(states_[i]), RoutineOutcome::Stopped);
        }
    }
}

void RoutineScheduler::Clear() {
    for (std::size_t i = 0; i < states_.size(); ++i) {
        End(std::shared_ptr<RoutineState>(states_[i]), RoutineOutcome::Stopped);
    }
    // Also drops the callbacks that the End calls above have just queued.
    completed_.clear();
    if (resuming_ == 0) {
        Sweep();
    }
}

// states_ also holds ended routines that await the sweep, so its size would be too high.
std::size_t RoutineScheduler::RunningCount() const {
    std::size_t count = 0;
    for (const auto& state : states_) {
        count += state->running() ? 1 : 0;
    }
    return count;
}

}  // namespace engine
