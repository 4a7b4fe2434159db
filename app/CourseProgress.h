#pragma once

#include "engine/core/Object.h"
#include "engine/math/Math.h"

#include <optional>

namespace engine {
class PathCreator;
class Transform;
}  // namespace engine

namespace game {
class RunCharacterController;
}

namespace app {

// How far along the course the runner is, from its start to the finish line: distances along
// the stage's course path, the PathCreator that passes nearest the finish line (the road's own
// path, or one laid along the road for this). Read when the stage begins, so the start is where
// the runner stands then.
class CourseProgress {
public:
    // The course of the active scene: its first runner (RunCharacterController), the first
    // object tagged "FinishPoint" and the nearest path. Unavailable when one is missing or the
    // finish does not lie ahead of the start along the path.
    static CourseProgress OfActiveScene();

    bool available() const { return path_ && finishLine_ && runner_; }
    // 0 at the start, 1 at the finish line (and from the moment the runner finished), in between
    // by distance along the path, clamped; none when unavailable or the runner is gone.
    std::optional<float> Progress() const;
    // The progress a runner at `point` would have; none when unavailable.
    std::optional<float> ProgressAt(const engine::Vec3& point) const;
    // Puts the runner on the path at `progress` (0 the start, 1 the finish line), at its height
    // now and facing along the path; false when unavailable.
    bool PlaceRunnerAt(float progress) const;
    // Metres along the path from the start to the finish line; 0 when unavailable.
    float length() const { return available() ? finish_ - start_ : 0.0f; }

private:
    engine::Ref<game::RunCharacterController> runner_;
    engine::Ref<engine::PathCreator> path_;
    engine::Ref<engine::Transform> finishLine_;
    float start_ = 0.0f;
    float finish_ = 0.0f;
};

}  // namespace app
