#include "engine/physics/detail/NearPhase.h"

#include "engine/physics/detail/Proxies.h"

namespace engine::physics_detail {
namespace {

int RevisionOf(const btCollisionShape* shape) {
    if (shape && shape->isCompound()) {
        return static_cast<const btCompoundShape*>(shape)->getUpdateRevision();
    }
    return 0;
}

// Whether the object is as it was at the step before `step`; takes its snapshot for `step`.
// Objects that are not ours count as changed.
bool SameAsLastStep(const btCollisionObject& object, std::uint32_t step) {
    auto* proxy = static_cast<Proxy*>(object.getUserPointer());
    if (!proxy) {
        return false;
    }
    NearSnapshot& seen = proxy->nearSnapshot;
    if (seen.seenStep == step) {
        return seen.changedStep != step;
    }
    const btCollisionShape* shape = object.getCollisionShape();
    const btVector3 scaling = shape ? shape->getLocalScaling() : btVector3(0, 0, 0);
    const int revision = RevisionOf(shape);
    const bool same = seen.seenStep + 1 == step && seen.pose == object.getWorldTransform() &&
                      seen.shape == shape && seen.scaling == scaling && seen.revision == revision;
    seen.pose = object.getWorldTransform();
    seen.shape = shape;
    seen.scaling = scaling;
    seen.revision = revision;
    seen.seenStep = step;
    if (!same) {
        seen.changedStep = step;
    }
    return same;
}

bool IsTrigger(const btCollisionObject& object) {
    const Proxy* proxy = ProxyOf(&object);
    return proxy && proxy->kind == ProxyKind::Trigger;
}

}  // namespace

NearPhaseDispatcher::NearPhaseDispatcher(btCollisionConfiguration* configuration)
    : btCollisionDispatcher(configuration) {
    setNearCallback(&NearPhaseDispatcher::NearCallback);
}

void NearPhaseDispatcher::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                       const btDispatcherInfo& info) {
    auto& self = static_cast<NearPhaseDispatcher&>(dispatcher);
    const auto& a = *static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto& b = *static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!IsTrigger(a) && !IsTrigger(b)) {
        defaultNearCallback(pair, dispatcher, info);
        return;
    }
    // Bullet leaves this field of a pair to its users; it holds the last step that brought the
    // pair's manifold up to date. A step that may not process the pair breaks the chain.
    const auto visited = static_cast<std::uint32_t>(pair.m_internalTmpValue);
    if (!dispatcher.needsCollision(&a, &b)) {
        pair.m_internalTmpValue = 0;
        return;
    }
    pair.m_internalTmpValue = static_cast<int>(self.step_);
    // Both snapshots are taken whatever the first says, so that next step can compare them.
    const bool sameA = SameAsLastStep(a, self.step_);
    const bool sameB = SameAsLastStep(b, self.step_);
    if (pair.m_algorithm && visited + 1 == self.step_ && sameA && sameB) {
        return;
    }
    defaultNearCallback(pair, dispatcher, info);
}

}  // namespace engine::physics_detail
