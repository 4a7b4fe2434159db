#include "engine/physics/detail/World.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/Joints.h"

namespace engine::physics_detail {
namespace {

bool IsMobile(const Proxy& proxy) {
    switch (proxy.kind) {
        case ProxyKind::Body:
        case ProxyKind::Controller:
            return true;
        case ProxyKind::Trigger:
            return static_cast<const ColliderState&>(proxy).body != nullptr;
        case ProxyKind::Static:
            return false;
    }
    return false;
}

bool Shapeless(const Proxy& proxy) {
    return proxy.kind == ProxyKind::Body &&
           static_cast<const BodyState&>(proxy).compound->getNumChildShapes() == 0;
}

const BodyState* BodyOf(const Proxy& proxy) {
    if (proxy.kind == ProxyKind::Body) {
        return &static_cast<const BodyState&>(proxy);
    }
    return static_cast<const ColliderState&>(proxy).body;
}

int LayerOfProxy(const Proxy& proxy) {
    if (proxy.kind == ProxyKind::Body) {
        return static_cast<const BodyState&>(proxy).rigidbody->gameObject()->layer();
    }
    return LayerOf(*static_cast<const ColliderState&>(proxy).collider);
}

class PairFilter : public btOverlapFilterCallback {
public:
    explicit PairFilter(const World& world) : world_(world) {}
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        return world_.ShouldPair(static_cast<const btCollisionObject*>(a->m_clientObject),
                                 static_cast<const btCollisionObject*>(b->m_clientObject));
    }

private:
    const World& world_;
};

}  // namespace

int LayerOf(const Collider& collider) {
    return collider.gameObject()->layer();
}

World::World() {
    layerNames[0] = "Default";
    layerNames[2] = "Ignore Raycast";
    layerCollides.fill(~0u);
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<NearPhaseDispatcher>(configuration_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                          solver_.get(), configuration_.get());
    // Pairs are only needed at the step: finding them on every controller move would cost more.
    broadphase_->m_deferedcollide = true;
    filter_ = std::make_unique<PairFilter>(*this);
    ghostPairs_ = std::make_unique<btGhostPairCallback>();
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
    broadphase_->getOverlappingPairCache()->setInternalGhostPairCallback(ghostPairs_.get());
    // Static shapes and controllers are re-placed by the world itself when they move.
    dynamics_->setForceUpdateAllAabbs(false);
    dynamics_->setGravity(ToBt(gravity_));
}

World::~World() {
    for (JointState* joint : joints_) {
        if (joint->constraint) {
            dynamics_->removeConstraint(joint->constraint.get());
        }
        joint->joint->state_ = nullptr;
        delete joint;
    }
    for (ColliderState* state : followers_) {
        state->collider->transform()->SetWatcher(nullptr);
        dynamics_->removeCollisionObject(state->object.get());
        state->collider->state_ = nullptr;
        delete state;
    }
    for (BodyState* body : bodies_) {
        body->rigidbody->transform()->SetWatcher(nullptr);
        dynamics_->removeRigidBody(body->body.get());
        for (ColliderState* child : body->children) {
            if (child->world) {
                child->collider->transform()->SetWatcher(nullptr);
            }
            child->collider->state_ = nullptr;
            delete child;
        }
        body->rigidbody->state_ = nullptr;
        delete body;
    }
}

void World::SetGravity(const Vec3& gravity) {
    gravity_ = gravity;
    dynamics_->setGravity(ToBt(gravity));
    for (BodyState* body : bodies_) {
        ApplyBodySettings(*body);
    }
}

bool World::ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const {
    const Proxy* p = ProxyOf(a);
    const Proxy* q = ProxyOf(b);
    if (!p || !q) {
        // Objects that are not ours (the benchmark's reference controllers) meet everything.
        return true;
    }
    // Most candidates are two solids of which none is dynamic (a ragdoll's animated bones among
    // themselves): they never pair, and the flags tell it without reaching the components. Only
    // triggers lack a contact response; a body is dynamic when it is neither static nor
    // kinematic.
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject() &&
        a->hasContactResponse() && b->hasContactResponse()) {
        return false;
    }
    // A rigidbody whose colliders are all off (a ragdoll's bones while it is animated) touches
    // nothing; turning one on rebuilds the body, whose new proxy finds its pairs afresh.
    if (Shapeless(*p) || Shapeless(*q)) {
        return false;
    }
    if (!LayersCollide(LayerOfProxy(*p), LayerOfProxy(*q))) {
        return false;
    }
    const BodyState* bodyP = BodyOf(*p);
    if (bodyP && bodyP == BodyOf(*q)) {
        return false;
    }
    if (p->kind == ProxyKind::Trigger || q->kind == ProxyKind::Trigger) {
        return IsMobile(*p) || IsMobile(*q);
    }
    if (p->kind == ProxyKind::Controller || q->kind == ProxyKind::Controller) {
        return false;
    }
    auto dynamic = [](const Proxy& proxy) {
        return proxy.kind == ProxyKind::Body &&
               !static_cast<const BodyState&>(proxy).rigidbody->isKinematic();
    };
    return dynamic(*p) || dynamic(*q);
}

void World::RefilterPairs() {
    struct Refilter : btOverlapCallback {
        const World* world;
        bool processOverlap(btBroadphasePair& pair) override {
            return !world->ShouldPair(
                static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject),
                static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject));
        }
    };
    Refilter refilter;
    refilter.world = this;
    broadphase_->getOverlappingPairCache()->processAllOverlappingPairs(&refilter,
                                                                       dispatcher_.get());
}

void World::Sync() {
    SyncColliders();
    SyncBodies();
}

void World::Step(float step) {
    Sync();
    BuildJoints();
    ApplyBodyMoves();
    dispatcher_->BeginStep();
    dynamics_->stepSimulation(step, 0, step);
    // Before WriteBack moves the triggers riding on bodies, as Bullet saw them in the step.
    FindControllerTriggers();
    WriteBack();
    contacts_.Dispatch(*dispatcher_, triggerOverlaps_);
}

}  // namespace engine::physics_detail
