#pragma once

#include "engine/core/Routine.h"

#include <exception>
#include <memory>
#include <vector>

namespace engine {

// Owns every running routine of a runtime and resumes them at the frame's routine points (after
// Update, and after each physics step). At each point it resumes, in start order, the routines
// whose wait is over; then those waiting for a routine that ended in that pass; then it runs the
// completion callbacks of the routines that ended since the last point, in the order they ended.
// Each resumed body runs under its owner's HookScope.
class RoutineScheduler {
public:
    enum class ResumePoint { Frame, PhysicsStep };

    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Runs the routine up to its first wait. A routine whose owner is inactive does not start.
    RoutineHandle Start(Component* owner, Routine routine);
    void Resume(ResumePoint point);
    void StopAllOf(const Component* owner);
    // Stops every routine and drops the completion callbacks not yet run (shutdown).
    void Clear();
    std::size_t RunningCount() const;

    // Ends a running routine with `outcome` and queues its completion callbacks.
    void End(const std::shared_ptr<RoutineState>& state, RoutineOutcome outcome);

private:
    // Whether the routine's wait is over; a condition that throws fails the routine.
    bool Ready(const std::shared_ptr<RoutineState>& state, ResumePoint point);
    void Step(const std::shared_ptr<RoutineState>& state);
    void Fail(const std::shared_ptr<RoutineState>& state, const std::exception_ptr& error);
    void RunCompletions();
    void Sweep();

    std::vector<std::shared_ptr<RoutineState>> states_;
    std::vector<std::shared_ptr<RoutineState>> completed_;
    int resuming_ = 0;
    bool endedInPass_ = false;
};

}  // namespace engine
