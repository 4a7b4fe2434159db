#pragma once

#include "engine/math/Bounds.h"

#include <optional>
#include <string>
#include <vector>

namespace app {

// What a designer looks for on a course: the pick-ups, the traps and zombies, and the finish.
struct CourseMark {
    enum class Kind { Coin, PowerUp, PowerDown, Zombie, Switch, SpeedUp, Obstacle, Trap, Finish };
    Kind kind = Kind::Coin;
    // The object's path (for a trap's moving parts, the trap's own object).
    std::string name;
    // Where it stands now, in world space.
    engine::Bounds bounds;
};

// Traps, zombies and obstacles: what a run can end at.
bool IsHazard(CourseMark::Kind kind);

// The marks of the active scene as it stands now: stage items by kind, speed-ups ("PowerUp"),
// colliders tagged "Obstacle", "Killer" or "Zombie", the bodies of fences and crushers (under
// the trap's object) and the finish ("FinishPoint"). Walks every active object.
std::vector<CourseMark> MarksOfActiveScene();

// The hazard nearest to `point` in the horizontal plane, if one lies within `reach` of it.
std::optional<CourseMark> NearestHazard(const std::vector<CourseMark>& marks,
                                        const engine::Vec3& point, float reach);

}  // namespace app
