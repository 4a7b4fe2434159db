// Rigidbodies: their compounds of colliders, their settings, and their poses carried from the
// transforms to Bullet (teleports, MovePosition) and back after each step.

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/World.h"

#include <algorithm>
#include <cmath>

namespace engine::physics_detail {
namespace {

// Times the surface friction it meets (0.5 by default): a ball on flat ground stops in seconds.
constexpr float kRollingFriction = 0.05f;

// Bullet's own isInWorld() asks for a broadphase proxy, which an inert body goes without.
bool InWorld(const btRigidBody& body) {
    return body.getWorldArrayIndex() >= 0;
}

// Bullet's velocity damping scales by (1 - d)^step; drag here scales by 1 / (1 + drag * step).
float DampingFor(float drag, float step) {
    if (drag <= 0.0f || step <= 0.0f) {
        return 0.0f;
    }
    return std::clamp(1.0f - std::pow(1.0f / (1.0f + drag * step), 1.0f / step), 0.0f, 1.0f);
}

int Depth(const Transform* transform) {
    int depth = 0;
    for (const Transform* at = transform->parent(); at; at = at->parent()) {
        ++depth;
    }
    return depth;
}

// A transform's watcher hears of the next change only once its world matrix has been read since
// the last one (a root's position and rotation are read without it).
void ArmWatcher(const Transform& transform) {
    static_cast<void>(transform.localToWorldMatrix());
}

// The transform's pose relative to `body`, one of its ancestors, from the local poses alone:
// moving the body leaves it exactly as it was.
Mat4 PoseInBody(const Transform& transform, const Transform& body) {
    Mat4 pose(1.0f);
    for (const Transform* at = &transform; at && at != &body; at = at->parent()) {
        pose = at->localMatrix() * pose;
    }
    return pose;
}

}  // namespace

void World::WatchChild(ColliderState& child) {
    Transform* own = child.collider->transform();
    const Transform* body = child.body->rigidbody->transform();
    if (own == body) {
        return;
    }
    Watch(*own, child);
    ArmWatcher(*own);
    child.placed = PoseInBody(*own, *body);
}

void World::UnwatchChild(ColliderState& child, bool transformAlive) {
    if (child.world == nullptr) {
        return;
    }
    ClearDirty(child);
    if (transformAlive) {
        Unwatch(*child.collider->transform(), child);
    }
    child.world = nullptr;
}

void World::SyncChild(ColliderState& child) {
    const Transform* own = child.collider->transform();
    ArmWatcher(*own);
    const Mat4 pose = PoseInBody(*own, *child.body->rigidbody->transform());
    if (pose != child.placed) {
        child.placed = pose;
        RebuildCompound(*child.body);
    }
}

void World::AddBody(Rigidbody& rigidbody) {
    if (rigidbody.state_) {
        return;
    }
    auto* state = new BodyState();
    state->rigidbody = &rigidbody;
    state->compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, state->compound.get());
    state->body = std::make_unique<btRigidBody>(info);
    state->body->setUserPointer(static_cast<Proxy*>(state));
    state->sequence = bodySequence_++;
    bodies_.push_back(state);
    Watch(*rigidbody.transform(), *state);
    ArmWatcher(*rigidbody.transform());
    // Colliders of the subtree that followed their transforms (or a parent's body) join this one.
    std::vector<Collider*> joining;
    for (Collider* collider : rigidbody.gameObject()->GetComponentsInChildren<Collider>()) {
        if (collider->state_ && collider->shape() != Collider::Shape::Controller &&
            collider->state_->body != state) {
            joining.push_back(collider);
        }
    }
    rigidbody.state_ = state;
    for (Collider* collider : joining) {
        if (collider->attachedRigidbody() != &rigidbody) {
            continue;
        }
        RemoveCollider(*collider);
        if (collider->isTrigger()) {
            AddCollider(*collider);
            continue;
        }
        auto* child = new ColliderState(ProxyKind::Static);
        child->collider = collider;
        child->body = state;
        collider->state_ = child;
        state->children.push_back(child);
        WatchChild(*child);
    }
    RebuildCompound(*state);
    jointsDirty_ = true;
}

void World::RemoveBody(Rigidbody& rigidbody, bool transformAlive) {
    BodyState* state = rigidbody.state_;
    if (!state) {
        return;
    }
    rigidbody.state_ = nullptr;
    ClearDirty(*state);
    if (transformAlive) {
        Unwatch(*rigidbody.transform(), *state);
    }
    DropJointsOf(state->body.get());
    dynamics_->removeRigidBody(state->body.get());
    std::vector<Collider*> leaving;
    for (ColliderState* child : state->children) {
        leaving.push_back(child->collider);
    }
    for (ColliderState* trigger : state->triggers) {
        leaving.push_back(trigger->collider);
    }
    for (Collider* collider : leaving) {
        ColliderState* child = collider->state_;
        contacts_.EndPairsOf(collider);
        // A collider on another object keeps its transform when the body's object goes.
        const bool childTransformAlive =
            transformAlive || collider->gameObject() != rigidbody.gameObject();
        if (child->object) {
            RemoveFollower(*child, childTransformAlive);
        } else {
            UnwatchChild(*child, childTransformAlive);
        }
        collider->state_ = nullptr;
        delete child;
    }
    std::erase(bodies_, state);
    delete state;
    // The colliders follow their transforms again (or the next rigidbody up).
    for (Collider* collider : leaving) {
        if (collider->isActiveAndEnabled()) {
            AddCollider(*collider);
        }
    }
}

void World::ReinsertBody(Rigidbody& rigidbody) {
    if (BodyState* state = rigidbody.state_) {
        RebuildCompound(*state);
    }
}

Rigidbody* World::AttachedBody(const Collider& collider) {
    if (collider.shape() == Collider::Shape::Controller || !collider.gameObject()) {
        return nullptr;
    }
    for (const Transform* at = collider.transform(); at; at = at->parent()) {
        if (Rigidbody* body = at->gameObject()->GetComponent<Rigidbody>(); body && body->state_) {
            return body;
        }
    }
    return nullptr;
}

Rigidbody* World::ContactBody(const Collider& collider) {
    if (const ColliderState* state = collider.state_) {
        return state->body ? state->body->rigidbody : nullptr;
    }
    return AttachedBody(collider);
}

void World::RebuildCompound(BodyState& state) {
    btRigidBody* body = state.body.get();
    if (InWorld(*body)) {
        dynamics_->removeRigidBody(body);
    }
    const Transform* transform = state.rigidbody->transform();
    const btTransform bodyPose = ToBt(transform->position(), transform->rotation());
    const btTransform toBody = bodyPose.inverse();
    auto compound =
        std::make_unique<btCompoundShape>(true, static_cast<int>(state.children.size()));
    std::vector<ColliderState*> shaped;
    for (ColliderState* child : state.children) {
        BuildShape(*child, meshes_);
        if (!child->shape) {
            continue;
        }
        const Mat4& world = child->collider->transform()->localToWorldMatrix();
        compound->addChildShape(toBody * ShapePose(*child->collider, world), child->shape.get());
        shaped.push_back(child);
    }
    // Children without a shape (an empty mesh) go last, so compound indices match the list.
    for (ColliderState* child : state.children) {
        if (!child->shape) {
            shaped.push_back(child);
        }
    }
    state.children = std::move(shaped);
    body->setCollisionShape(compound.get());
    state.compound = std::move(compound);
    body->setWorldTransform(bodyPose);
    body->setInterpolationWorldTransform(bodyPose);
    state.knownPosition = transform->position();
    state.knownRotation = transform->rotation();
    ApplyBodySettings(state);
    dynamics_->addRigidBody(body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    PlaceInBroadphase(state);
}

bool BodyState::Inert() const {
    return rigidbody->isKinematic() && compound->getNumChildShapes() == 0;
}

void World::PlaceInBroadphase(BodyState& state) {
    btRigidBody* body = state.body.get();
    // An inert body pairs with nothing and no ray can hit it, and Bullet neither moves nor steps
    // it (asleep): out of the broadphase it costs the tree nothing. The animated bones
    // of a standing horde are thousands of such bodies.
    const bool inert = state.Inert();
    btBroadphaseProxy* handle = body->getBroadphaseHandle();
    if (inert && handle) {
        broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(handle, dispatcher_.get());
        broadphase_->destroyProxy(handle, dispatcher_.get());
        body->setBroadphaseHandle(nullptr);
    } else if (!inert && !handle) {
        // Its transform went unread while it was inert: start from where it is now.
        const Transform* transform = state.rigidbody->transform();
        const btTransform pose = ToBt(transform->position(), transform->rotation());
        body->setWorldTransform(pose);
        body->setInterpolationWorldTransform(pose);
        state.knownPosition = transform->position();
        state.knownRotation = transform->rotation();
        btVector3 low;
        btVector3 high;
        body->getCollisionShape()->getAabb(body->getWorldTransform(), low, high);
        body->setBroadphaseHandle(broadphase_->createProxy(
            low, high, body->getCollisionShape()->getShapeType(), body,
            btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter, dispatcher_.get()));
    }
}

void World::ApplyBodySettings(BodyState& state) {
    const Rigidbody& settings = *state.rigidbody;
    btRigidBody* body = state.body.get();
    const bool wasKinematic = body->isKinematicObject();
    int flags = body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (settings.isKinematic()) {
        body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setMassProps(0.0f, btVector3(0, 0, 0));
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        // Inert (every collider off, as a ragdoll's bones while it is animated) it meets nothing:
        // asleep, Bullet's step passes it by. Nothing wakes it, since it has no pairs and
        // WakeUp leaves inert bodies alone.
        body->forceActivationState(state.Inert() ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    } else {
        body->setCollisionFlags(flags);
        const float mass = std::max(settings.mass(), 1e-7f);
        btVector3 inertia(0, 0, 0);
        if (state.compound->getNumChildShapes() > 0) {
            state.compound->calculateLocalInertia(mass, inertia);
        } else {
            // A body without shapes still turns: give it a small solid sphere's inertia.
            inertia = btVector3(1, 1, 1) * (0.1f * mass);
        }
        body->setMassProps(mass, inertia);
        if (wasKinematic || body->getActivationState() == DISABLE_DEACTIVATION) {
            body->forceActivationState(ACTIVE_TAG);
        }
    }
    // A little rolling and spinning resistance lets round shapes come to rest: without it a
    // ragdoll's capsule limbs keep rocking on the ground long after the fall.
    body->setRollingFriction(kRollingFriction);
    body->setSpinningFriction(kRollingFriction);
    body->updateInertiaTensor();
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(settings.useGravity() && !settings.isKinematic() ? ToBt(gravity_)
                                                                      : btVector3(0, 0, 0));
    const float step = Time::fixedDeltaTime();
    body->setDamping(DampingFor(settings.drag(), step), DampingFor(settings.angularDrag(), step));
    const RigidbodyConstraints c = settings.constraints();
    auto free = [c](RigidbodyConstraints flag) { return HasFlag(c, flag) ? 0.0f : 1.0f; };
    const btVector3 linear(free(RigidbodyConstraints::FreezePositionX),
                           free(RigidbodyConstraints::FreezePositionY),
                           free(RigidbodyConstraints::FreezePositionZ));
    const btVector3 angular(free(RigidbodyConstraints::FreezeRotationX),
                            free(RigidbodyConstraints::FreezeRotationY),
                            free(RigidbodyConstraints::FreezeRotationZ));
    body->setLinearFactor(linear);
    body->setAngularFactor(angular);
    body->setLinearVelocity(body->getLinearVelocity() * linear);
    body->setAngularVelocity(body->getAngularVelocity() * angular);
    if (settings.collisionDetectionMode() != CollisionDetectionMode::Discrete &&
        state.compound->getNumChildShapes() > 0) {
        btVector3 center;
        btScalar radius = 0;
        state.compound->getBoundingSphere(center, radius);
        body->setCcdMotionThreshold(radius * 0.5f);
        body->setCcdSweptSphereRadius(radius * 0.4f);
    } else {
        body->setCcdMotionThreshold(0);
        body->setCcdSweptSphereRadius(0);
    }
    if (InWorld(*body)) {
        PlaceInBroadphase(state);
    }
}

void World::SetBodyPose(Rigidbody& rigidbody, const Vec3& position, const Quat& rotation) {
    BodyState* state = rigidbody.state_;
    Transform* transform = rigidbody.transform();
    transform->SetPositionAndRotation(position, rotation);
    if (state) {
        TeleportBody(*state, transform->position(), transform->rotation());
    }
}

void World::TeleportBody(BodyState& state, const Vec3& position, const Quat& rotation) {
    const btTransform pose = ToBt(position, rotation);
    btRigidBody* body = state.body.get();
    body->setWorldTransform(pose);
    body->setInterpolationWorldTransform(pose);
    if (!state.rigidbody->isKinematic()) {
        body->activate(true);
    }
    if (body->getBroadphaseHandle()) {
        dynamics_->updateSingleAabb(body);
    }
    state.knownPosition = position;
    state.knownRotation = rotation;
}

void BodyState::MarkDirty() {
    world->MarkDirty(*this);
}

void World::MarkDirty(BodyState& state) {
    // Left unarmed: the transform tells nobody until the body is placed again.
    if (state.Inert()) {
        return;
    }
    if (state.dirtySlot == TransformFollower::kNotDirty) {
        AddIndexed(dirtyBodies_, state, &TransformFollower::dirtySlot);
    }
}

void World::ClearDirty(BodyState& state) {
    if (state.dirtySlot == TransformFollower::kNotDirty) {
        return;
    }
    RemoveIndexed(dirtyBodies_, state, &TransformFollower::dirtySlot);
    state.dirtySlot = TransformFollower::kNotDirty;
}

void World::SyncBodies() {
    if (dirtyBodies_.empty()) {
        return;
    }
    // Teleports only read transforms, so nothing joins the list while it drains; each read arms
    // the body's watcher again.
    std::sort(dirtyBodies_.begin(), dirtyBodies_.end(),
              [](const BodyState* a, const BodyState* b) { return a->sequence < b->sequence; });
    for (BodyState* state : dirtyBodies_) {
        state->dirtySlot = TransformFollower::kNotDirty;
        const Transform* transform = state->rigidbody->transform();
        ArmWatcher(*transform);
        const Vec3 position = transform->position();
        const Quat rotation = transform->rotation();
        if (position != state->knownPosition || rotation != state->knownRotation) {
            TeleportBody(*state, position, rotation);
        }
    }
    dirtyBodies_.clear();
}

void World::ApplyBodyMoves() {
    for (BodyState* state : bodies_) {
        btRigidBody* body = state->body.get();
        state->velocityBeforeStep = body->getLinearVelocity();
        if (!state->hasMovePosition && !state->hasMoveRotation) {
            continue;
        }
        const Vec3 position = state->hasMovePosition ? state->movePosition : state->knownPosition;
        const Quat rotation = state->hasMoveRotation ? state->moveRotation : state->knownRotation;
        if (state->rigidbody->isKinematic()) {
            // Only the target: Bullet derives the sweep velocity from the previous pose.
            body->setWorldTransform(ToBt(position, rotation));
        } else {
            TeleportBody(*state, position, rotation);
        }
    }
}

void World::WriteBack() {
    std::vector<WriteOrder>& order = writeOrder_;
    order.clear();
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        BodyState* state = bodies_[i];
        const bool moved = state->hasMovePosition || state->hasMoveRotation;
        state->hasMovePosition = false;
        state->hasMoveRotation = false;
        const bool active = !state->rigidbody->isKinematic() && state->body->isActive();
        if (moved || active) {
            order.push_back({Depth(state->rigidbody->transform()), i, state});
        }
    }
    // Parents first, so that writing a parent does not move a child already written; ties keep
    // the order of registration.
    std::sort(order.begin(), order.end(), [](const WriteOrder& a, const WriteOrder& b) {
        return a.depth != b.depth ? a.depth < b.depth : a.slot < b.slot;
    });
    for (const WriteOrder& entry : order) {
        BodyState* state = entry.state;
        Transform* transform = state->rigidbody->transform();
        const btTransform& pose = state->body->getWorldTransform();
        transform->SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
        state->knownPosition = transform->position();
        state->knownRotation = transform->rotation();
        // The world wrote this pose itself: only later changes need a teleport.
        ClearDirty(*state);
        ArmWatcher(*transform);
        for (ColliderState* trigger : state->triggers) {
            PlaceStandalone(*trigger);
        }
    }
}

}  // namespace engine::physics_detail
