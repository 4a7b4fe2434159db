#pragma once

#include "engine/math/Math.h"

namespace engine {
class Collider;
}

namespace engine::Utils {

// Whether `point` lies inside `collider`, by one ray from the point toward the centre of the
// collider's world bounds on the default ray-cast layers: a ray that hits the collider within
// `castMaxDistance` started outside it. So a point outside whose surface lies farther than
// `castMaxDistance` counts as inside, and a collider the ray cannot hit (another layer, a
// trigger while queries skip triggers) reads as containing every point. False for no collider.
bool IsPointInsideCollider(const Vec3& point, const Collider* collider, float castMaxDistance);

}  // namespace engine::Utils
