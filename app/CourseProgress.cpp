/*
 * Expresses a place on the course as a share of the distance along one path. OfActiveScene chooses
 * the runner, the path and the finish once and stores the two distances; ProgressAt projects a
 * point onto the path and scales between them, and PlaceRunnerAt goes the other way. When the
 * lookup fails, the object keeps its empty references, and the queries answer with none or false.
 */
#include "app/CourseProgress.h"

#include "engine/core/GameObject.h"
#include "engine/path/Path.h"
#include "game/runner/RunCharacterController.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace app {
namespace {

// The path passing nearest `point`; none without paths.
engine::PathCreator* NearestPath(const engine::Vec3& point) {
    engine::PathCreator* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (engine::Transform* root : engine::Runtime::Current().ActiveScene().roots()) {
        for (auto* path : root->gameObject()->GetComponentsInChildren<engine::PathCreator>()) {
            // A single sample has neither length nor direction to measure along.
            if (path->samples().size() < 2) {
                continue;
            }
            const engine::Vec3 nearest = path->GetPointAtDistance(
                path->GetClosestDistanceAlongPath(point), engine::EndOfPathInstruction::Stop);
            const float distance = glm::distance(nearest, point);
            if (distance < bestDistance) {
                best = path;
                bestDistance = distance;
            }
        }
    }
    return best;
}

}  // namespace

CourseProgress CourseProgress::OfActiveScene() {
    CourseProgress course;
    auto* runner = engine::FindObjectOfType<game::RunCharacterController>();
    engine::GameObject* finish = engine::GameObject::FindWithTag("FinishPoint");
    if (!runner || !finish) {
        return course;
    }
    engine::PathCreator* path = NearestPath(finish->transform()->position());
    if (!path) {
        return course;
    }
    const float start = path->GetClosestDistanceAlongPath(runner->transform()->position());
    const float end = path->GetClosestDistanceAlongPath(finish->transform()->position());
    // Written as a negation so that NaN is refused as well. It also keeps the divisor in
    // ProgressAt above zero.
    if (!(end > start)) {
        return course;
    }
    // The fields are filled only after all checks, so an early return leaves the course
    // unavailable, not half set.
    course.runner_ = runner;
    course.path_ = path;
    course.finishLine_ = finish->transform();
    course.start_ = start;
    course.finish_ = end;
    return course;
}

std::optional<float> CourseProgress::Progress() const {
    const game::RunCharacterController* runner = runner_.get();
    const engine::PathCreator* path = path_.get();
    if (!runner || !path || !finishLine_) {
        return std::nullopt;
    }
    // The state decides here, because a finished runner's position may project to a little before
    // the line.
    if (runner->CurrentState() == game::RunCharacterAnimationController::State::Finish) {
        return 1.0f;
    }
    return ProgressAt(runner->transform()->position());
}

std::optional<float> CourseProgress::ProgressAt(const engine::Vec3& point) const {
    const engine::PathCreator* path = path_.get();
    if (!path) {
        return std::nullopt;
    }
    const float at = path->GetClosestDistanceAlongPath(point);
    // With start 10 and finish 210, a point at 60 gives 50 / 200 = 0.25, and one at 230 gives 1.1,
    // clamped to 1.
    return std::clamp((at - start_) / (finish_ - start_), 0.0f, 1.0f);
}

bool CourseProgress::PlaceRunnerAt(float progress) const {
    game::RunCharacterController* runner = runner_.get();
    const engine::PathCreator* path = path_.get();
    if (!runner || !path) {
        return false;
    }
    const float at = start_ + std::clamp(progress, 0.0f, 1.0f) * (finish_ - start_);
    engine::Vec3 point = path->GetPointAtDistance(at, engine::EndOfPathInstruction::Stop);
    // Only x and z come from the path, which may lie at another height than the runner.
    point.y = runner->transform()->position().y;
    const engine::Vec3 along = path->GetDirectionAtDistance(at, engine::EndOfPathInstruction::Stop);
    runner->transform()->SetPosition(point);
    // Yaw 0 faces +z, hence x before z in atan2: a direction of (1, 0, 0) gives 90 degrees. Pitch
    // and roll are reset, so a slope does not tilt the runner.
    runner->transform()->SetEulerAngles({0.0f, glm::degrees(std::atan2(along.x, along.z)), 0.0f});
    return true;
}

}  // namespace app
