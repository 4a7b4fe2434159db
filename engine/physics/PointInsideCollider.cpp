/*
 * Tells inside from outside with one ray, relying on a ray that starts inside a collider not
 * hitting it.
 */
#include "engine/physics/PointInsideCollider.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace engine::Utils {

bool IsPointInsideCollider(const Vec3& point, const Collider* collider, float castMaxDistance) {
    if (!collider) {
        return false;
    }
    const Vec3 direction = collider->bounds().center - point;
    // All hits are searched, so a nearer collider cannot hide this one.
    for (const RaycastHit& hit : Physics::RaycastAll(point, direction, castMaxDistance)) {
        if (hit.collider == collider) {
            return false;
        }
    }
    return true;
}

}  // namespace engine::Utils
