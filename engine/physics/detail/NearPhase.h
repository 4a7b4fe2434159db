#pragma once

// Internal to engine/physics: the world's collision dispatcher, whose narrowphase leaves a trigger
// pair alone while neither of its objects changed.
//
// A trigger pair only feeds the contact reports, and the manifold of a pair whose objects kept
// their pose and shape already holds what processing it again would find. Resting trigger pairs
// are common (a trap's jaws over the road, an item over a sleeping ragdoll), and a pair against a
// triangle mesh walks the triangles under it every step. A pair is processed again as soon as
// either object's world transform, collision shape, shape scaling or compound revision differs from
// the last step, or when the last step did not process it. Its manifold stays in place either way,
// so the order of the solid manifolds, which the solver follows, is Bullet's own. Solid pairs
// are always processed.

#include <btBulletDynamicsCommon.h>

#include <cstdint>

namespace engine::physics_detail {

// What the narrowphase last saw of one collision object, kept in its proxy.
struct NearSnapshot {
    btTransform pose = btTransform::getIdentity();
    const btCollisionShape* shape = nullptr;
    btVector3 scaling{0, 0, 0};
    int revision = 0;
    // The step that took the snapshot, and the last step at which it differed from the one
    // before (0: never seen).
    std::uint32_t seenStep = 0;
    std::uint32_t changedStep = 0;
};

class NearPhaseDispatcher : public btCollisionDispatcher {
public:
    explicit NearPhaseDispatcher(btCollisionConfiguration* configuration);
    // Called once before each simulation step.
    void BeginStep() { ++step_; }

private:
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info);
    std::uint32_t step_ = 0;
};

}  // namespace engine::physics_detail
