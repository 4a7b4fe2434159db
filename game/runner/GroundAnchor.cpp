/*
 * Each LateUpdate casts one ray down from above the parent's feet and moves the object to the
 * height of the hit, or to the parent itself when the ray misses; Awake must have set the layer
 * mask first.
 */
#include "game/runner/GroundAnchor.h"

#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/ComponentRegistry.h"

namespace game {
namespace {

// The ray starts a little above the feet, so that ground the feet stand on is found.
constexpr float kRayLift = 0.5f;

}  // namespace

void GroundAnchor::Awake() {
    engine::Component::Awake();
    _roadLayerMask = engine::LayerMask::GetMask("Road");
}

void GroundAnchor::LateUpdate() {
    engine::Component::LateUpdate();
    const engine::Transform* parent = transform()->parent();
    if (!parent) {
        return;
    }
    const engine::Vec3 feet = parent->position();
    engine::Vec3 ground = feet;
    engine::RaycastHit hit;
    // The length adds the lift back: with a reach of 10 the ray runs 10.5 units from 0.5 above the
    // feet and ends 10 below them.
    if (engine::Physics::Raycast(feet + engine::Vec3(0.0f, kRayLift, 0.0f),
                                 engine::Vec3(0.0f, -1.0f, 0.0f), hit, reach + kRayLift,
                                 _roadLayerMask)) {
        ground.y = hit.point.y;
    }
    transform()->SetPosition(ground);
}

void RegisterGroundAnchor(engine::ComponentRegistry& registry) {
    registry.Add<GroundAnchor>("GroundAnchor")
        .Field("reach", &GroundAnchor::reach,
               "how far below the parent's feet the road is looked for, units")
        .Range(0, 100000);
}

}  // namespace game
