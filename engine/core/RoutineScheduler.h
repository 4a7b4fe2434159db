#pragma once

#include "engine/core/Routine.h"

#include <memory>
#include <vector>

namespace engine {

// Owns every running routine of a runtime and resumes them at the frame's routine points.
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
    void Clear();
    std::size_t RunningCount() const;

private:
    bool Ready(const RoutineState& state, ResumePoint point) const;
    void Step(const std::shared_ptr<RoutineState>& state);
    void Sweep();

    std::vector<std::shared_ptr<RoutineState>> states_;
    int resuming_ = 0;
};

}  // namespace engine
