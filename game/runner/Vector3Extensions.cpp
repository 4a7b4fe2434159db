/*
 * Turns a point about a pivot by moving the pivot to the origin, rotating, and moving back; also
 * takes component-wise reciprocals.
 */
#include "game/runner/Vector3Extensions.h"

namespace game::Vector3Extensions {

engine::Vec3 RotatePointAroundPivot(const engine::Vec3& point, const engine::Vec3& pivot,
                                    const engine::Vec3& angles) {
    return engine::math::FromEuler(angles) * (point - pivot) + pivot;
}

engine::Vec3 Invert(const engine::Vec3& vec) {
    return {1.0f / vec.x, 1.0f / vec.y, 1.0f / vec.z};
}

}  // namespace game::Vector3Extensions
