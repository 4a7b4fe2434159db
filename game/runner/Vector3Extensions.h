#pragma once

#include "engine/math/Math.h"

// Small vector operations of the runner's edge sensor; the first argument is the vector operated
// on.
namespace game::Vector3Extensions {

// `point` rotated about `pivot` by Euler angles in degrees (about z, then x, then y).
engine::Vec3 RotatePointAroundPivot(const engine::Vec3& point, const engine::Vec3& pivot,
                                    const engine::Vec3& angles);

// Component-wise reciprocal; a zero component gives an infinity.
engine::Vec3 Invert(const engine::Vec3& vec);

}  // namespace game::Vector3Extensions
