// Controllers meeting triggers. Controllers stay out of Bullet's broadphase, so each step every
// trigger asks the controller grid for the capsules near its box, and Bullet's narrowphase then
// tells whether the shapes overlap, as it does for the pairs in its own cache.

#include "engine/physics/detail/World.h"

namespace engine::physics_detail {
namespace {

struct OverlapTest : btCollisionWorld::ContactResultCallback {
    bool overlapping = false;
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        // Triggers need a real overlap, as in the contact tracker.
        overlapping = overlapping || point.getDistance() < 0;
        return 0;
    }
};

}  // namespace

void World::FindControllerTriggers() {
    triggerOverlaps_.clear();
    for (ColliderState* trigger : triggers_) {
        btCollisionObject* object = trigger->object.get();
        const btBroadphaseProxy* handle = object->getBroadphaseHandle();
        if (!handle) {
            continue;
        }
        auto meet = [&](const ControllerGrid::Capsule& capsule) {
            if (!ShouldPair(capsule.state->object.get(), object)) {
                return;
            }
            OverlapTest test;
            dynamics_->contactPairTest(&PlacedCapsule(capsule), object, test);
            if (test.overlapping) {
                triggerOverlaps_.push_back({capsule.collider, trigger->collider});
            }
        };
        controllerGrid_.Query(FromBt(handle->m_aabbMin), FromBt(handle->m_aabbMax), meet);
    }
}

}  // namespace engine::physics_detail
