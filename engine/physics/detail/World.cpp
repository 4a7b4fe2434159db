#include "engine/physics/detail/World.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/geometry/Mesh.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <algorithm>
#include <cmath>

namespace engine::physics_detail {
namespace {

const Proxy* ProxyOf(const btCollisionObject* object) {
    return static_cast<const Proxy*>(object->getUserPointer());
}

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

struct Placement {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};

Placement Decompose(const Mat4& m) {
    Placement out;
    out.position = Vec3(m[3]);
    const Vec3 x(m[0]);
    const Vec3 y(m[1]);
    const Vec3 z(m[2]);
    out.scale = {glm::length(x), glm::length(y), glm::length(z)};
    if (out.scale.x < 1e-12f || out.scale.y < 1e-12f || out.scale.z < 1e-12f) {
        out.rotation = math::Identity();
    } else {
        out.rotation =
            glm::normalize(glm::quat_cast(Mat3(x / out.scale.x, y / out.scale.y, z / out.scale.z)));
    }
    return out;
}

Vec3 ShapeCenter(const Collider& collider) {
    switch (collider.shape()) {
        case Collider::Shape::Box:
            return static_cast<const BoxCollider&>(collider).center();
        case Collider::Shape::Sphere:
            return static_cast<const SphereCollider&>(collider).center();
        case Collider::Shape::Capsule:
            return static_cast<const CapsuleCollider&>(collider).center();
        case Collider::Shape::Mesh:
        case Collider::Shape::Controller:
            return Vec3(0.0f);
    }
    return Vec3(0.0f);
}

// World pose of a collider's shape (its center placed, scale left to the shape).
btTransform ShapePose(const Collider& collider, const Mat4& world) {
    if (collider.shape() == Collider::Shape::Controller) {
        return btTransform(btQuaternion::getIdentity(),
                           ToBt(static_cast<const CharacterController&>(collider).WorldCenter()));
    }
    const Placement placement = Decompose(world);
    const Vec3 center = Vec3(world * Vec4(ShapeCenter(collider), 1.0f));
    return ToBt(center, placement.rotation);
}

// Bullet's velocity damping scales by (1 - d)^step; drag here scales by 1 / (1 + drag * step).
float DampingFor(float drag, float step) {
    if (drag <= 0.0f || step <= 0.0f) {
        return 0.0f;
    }
    return std::clamp(1.0f - std::pow(1.0f / (1.0f + drag * step), 1.0f / step), 0.0f, 1.0f);
}

// Distance within which solid shapes count as touching for contact reports.
constexpr float kContactOffset = 0.01f;
// Steps a solid pair may miss from the contacts and still count as touching (0.1 s at 50 Hz).
constexpr int kSolidGraceSteps = 5;
// Times the surface friction it meets (0.5 by default): a ball on flat ground stops in seconds.
constexpr float kRollingFriction = 0.05f;

// How much larger than its capsule a controller's broadphase box is.
constexpr float kControllerRoom = 0.25f;

int Depth(const Transform* transform) {
    int depth = 0;
    for (const Transform* at = transform->parent(); at; at = at->parent()) {
        ++depth;
    }
    return depth;
}

// The objects told about a collider's contacts: its own, and its rigidbody's when that differs.
template <class Hook>
void SendToSide(Collider* collider, Hook hook) {
    Ref<Collider> alive(collider);
    GameObject* own = collider->gameObject();
    Rigidbody* body = collider->attachedRigidbody();
    GameObject* bodyObject = body ? body->gameObject() : nullptr;
    Ref<GameObject> bodyAlive(bodyObject);
    SendToObject(own, hook);
    if (bodyObject && bodyObject != own && bodyAlive) {
        SendToObject(bodyObject, hook);
    }
}

}  // namespace

int LayerOf(const Collider& collider) {
    return collider.gameObject()->layer();
}

World::World() {
    layerNames[0] = "Default";
    layerNames[2] = "Ignore Raycast";
    layerCollides.fill(~0u);
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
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
        dynamics_->removeCollisionObject(state->object.get());
        state->collider->state_ = nullptr;
        delete state;
    }
    for (BodyState* body : bodies_) {
        dynamics_->removeRigidBody(body->body.get());
        for (ColliderState* child : body->children) {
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

std::shared_ptr<CookedMesh> World::Cook(const Mesh& mesh) {
    std::erase_if(meshes_, [](const auto& entry) { return entry.second.expired(); });
    const auto key = std::make_pair(mesh.InstanceId(), mesh.version());
    if (auto it = meshes_.find(key); it != meshes_.end()) {
        if (auto shared = it->second.lock()) {
            return shared;
        }
    }
    if (mesh.triangleCount() == 0) {
        return nullptr;
    }
    auto cooked = std::make_shared<CookedMesh>();
    cooked->indices = mesh.triangles();
    cooked->vertices.reserve(mesh.vertices().size() * 3);
    for (const Vec3& v : mesh.vertices()) {
        cooked->vertices.insert(cooked->vertices.end(), {v.x, v.y, v.z});
    }
    cooked->array = std::make_unique<btTriangleIndexVertexArray>(
        mesh.triangleCount(), cooked->indices.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(mesh.vertices().size()), cooked->vertices.data(),
        static_cast<int>(3 * sizeof(float)));
    cooked->shape = std::make_unique<btBvhTriangleMeshShape>(cooked->array.get(), true, true);
    meshes_[key] = cooked;
    return cooked;
}

void World::BuildShape(ColliderState& state) {
    const Collider& collider = *state.collider;
    const Vec3 scale = glm::abs(Decompose(collider.transform()->localToWorldMatrix()).scale);
    state.scale = scale;
    state.shape.reset();
    state.mesh.reset();
    switch (collider.shape()) {
        case Collider::Shape::Box: {
            const Vec3 half = glm::max(
                static_cast<const BoxCollider&>(collider).size() * scale * 0.5f, Vec3(1e-4f));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            // Bullet keeps its margin inside the box; thin boxes need a thinner one.
            box->setMargin(std::min(0.04f, 0.5f * std::min(half.x, std::min(half.y, half.z))));
            state.shape = std::move(box);
            break;
        }
        case Collider::Shape::Sphere: {
            const float s = std::max(scale.x, std::max(scale.y, scale.z));
            state.shape = std::make_unique<btSphereShape>(
                std::max(1e-4f, static_cast<const SphereCollider&>(collider).radius() * s));
            break;
        }
        case Collider::Shape::Capsule: {
            const auto& capsule = static_cast<const CapsuleCollider&>(collider);
            const float r = std::max(1e-4f, capsule.WorldRadius());
            const float segment = 2.0f * capsule.WorldHalfSegment();
            switch (capsule.direction()) {
                case 0:
                    state.shape = std::make_unique<btCapsuleShapeX>(r, segment);
                    break;
                case 2:
                    state.shape = std::make_unique<btCapsuleShapeZ>(r, segment);
                    break;
                default:
                    state.shape = std::make_unique<btCapsuleShape>(r, segment);
                    break;
            }
            break;
        }
        case Collider::Shape::Mesh: {
            const Mesh* mesh = static_cast<const MeshCollider&>(collider).sharedMesh();
            state.mesh = mesh ? Cook(*mesh) : nullptr;
            if (state.mesh) {
                const Vec3 signedScale =
                    Decompose(collider.transform()->localToWorldMatrix()).scale;
                state.shape = std::make_unique<btScaledBvhTriangleMeshShape>(
                    state.mesh->shape.get(), ToBt(signedScale));
            }
            break;
        }
        case Collider::Shape::Controller: {
            const auto& controller = static_cast<const CharacterController&>(collider);
            state.shape = std::make_unique<btCapsuleShape>(
                std::max(1e-4f, controller.WorldRadius()), 2.0f * controller.WorldHalfSegment());
            break;
        }
    }
}

void World::PlaceController(ColliderState& state) {
    const auto& controller = static_cast<const CharacterController&>(*state.collider);
    const CharacterController::WorldCapsule capsule = controller.worldCapsule();
    state.capsuleCenter = capsule.center;
    state.capsuleRadius = capsule.radius;
    state.capsuleHalf = capsule.halfSegment;
    state.layer = LayerOf(controller);
    btCollisionObject* object = state.object.get();
    object->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(capsule.center)));
    const Vec3 reach(capsule.radius, capsule.halfSegment + capsule.radius, capsule.radius);
    const btVector3 lo = ToBt(capsule.center - reach);
    const btVector3 hi = ToBt(capsule.center + reach);
    if (lo.x() < state.fatLo.x() || lo.y() < state.fatLo.y() || lo.z() < state.fatLo.z() ||
        hi.x() > state.fatHi.x() || hi.y() > state.fatHi.y() || hi.z() > state.fatHi.z()) {
        const btVector3 room(kControllerRoom, kControllerRoom, kControllerRoom);
        state.fatLo = lo - room;
        state.fatHi = hi + room;
        broadphase_->setAabb(object->getBroadphaseHandle(), state.fatLo, state.fatHi,
                             dispatcher_.get());
    }
    state.placed = controller.transform()->localToWorldMatrix();
}

void World::PlaceStandalone(ColliderState& state) {
    btCollisionObject* object = state.object.get();
    if (state.kind == ProxyKind::Controller && state.shape && object->getBroadphaseHandle() &&
        glm::abs(state.collider->transform()->lossyScale()) == state.scale) {
        PlaceController(state);
        return;
    }
    const Mat4& world = state.collider->transform()->localToWorldMatrix();
    const Vec3 scale = glm::abs(Decompose(world).scale);
    if (!state.shape || scale != state.scale) {
        if (object->getBroadphaseHandle()) {
            dynamics_->removeCollisionObject(object);
        }
        BuildShape(state);
        if (!state.shape) {
            state.placed = world;
            return;
        }
        object->setCollisionShape(state.shape.get());
        object->setWorldTransform(ShapePose(*state.collider, world));
        dynamics_->addCollisionObject(object, btBroadphaseProxy::DefaultFilter,
                                      btBroadphaseProxy::AllFilter);
        if (state.kind != ProxyKind::Trigger) {
            object->setActivationState(ISLAND_SLEEPING);
        }
        if (state.kind == ProxyKind::Controller) {
            state.fatHi = state.fatLo - btVector3(1, 1, 1);
            PlaceController(state);
        }
    } else {
        object->setWorldTransform(ShapePose(*state.collider, world));
        dynamics_->updateSingleAabb(object);
    }
    state.placed = world;
}

void World::AddFollower(ColliderState& state) {
    auto object = std::make_unique<btCollisionObject>();
    object->setUserPointer(static_cast<Proxy*>(&state));
    switch (state.kind) {
        case ProxyKind::Trigger:
            object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                      btCollisionObject::CF_KINEMATIC_OBJECT);
            // Triggers stay awake so that they meet sleeping controllers and statics.
            object->setActivationState(DISABLE_DEACTIVATION);
            break;
        case ProxyKind::Controller:
            object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
            break;
        case ProxyKind::Static:
        case ProxyKind::Body:
            object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            break;
    }
    state.object = std::move(object);
    state.followSlot = followers_.size();
    followers_.push_back(&state);
    PlaceStandalone(state);
}

void World::RemoveFollower(ColliderState& state) {
    if (state.object->getBroadphaseHandle()) {
        dynamics_->removeCollisionObject(state.object.get());
    }
    ColliderState* last = followers_.back();
    followers_[state.followSlot] = last;
    last->followSlot = state.followSlot;
    followers_.pop_back();
}

void World::AddCollider(Collider& collider) {
    if (collider.state_) {
        return;
    }
    Rigidbody* rigidbody = collider.attachedRigidbody();
    ProxyKind kind = ProxyKind::Static;
    if (collider.shape() == Collider::Shape::Controller) {
        kind = ProxyKind::Controller;
        rigidbody = nullptr;
    } else if (collider.isTrigger()) {
        kind = ProxyKind::Trigger;
    }
    auto* state = new ColliderState(kind);
    state->collider = &collider;
    collider.state_ = state;
    if (rigidbody && kind == ProxyKind::Static) {
        state->body = rigidbody->state_;
        state->body->children.push_back(state);
        RebuildCompound(*state->body);
        return;
    }
    if (rigidbody && kind == ProxyKind::Trigger) {
        state->body = rigidbody->state_;
        state->body->triggers.push_back(state);
    }
    AddFollower(*state);
}

void World::RemoveCollider(Collider& collider) {
    ColliderState* state = collider.state_;
    if (!state) {
        return;
    }
    collider.state_ = nullptr;
    EndPairsOf(&collider);
    if (state->object) {
        RemoveFollower(*state);
        if (state->body) {
            std::erase(state->body->triggers, state);
        }
    } else if (state->body) {
        std::erase(state->body->children, state);
        RebuildCompound(*state->body);
    }
    delete state;
}

void World::RebuildCollider(Collider& collider) {
    ColliderState* state = collider.state_;
    if (!state) {
        return;
    }
    const bool kindChanged = (state->kind == ProxyKind::Trigger) != collider.isTrigger() &&
                             state->kind != ProxyKind::Controller;
    if (kindChanged) {
        RemoveCollider(collider);
        AddCollider(collider);
    } else if (state->object) {
        if (state->object->getBroadphaseHandle()) {
            dynamics_->removeCollisionObject(state->object.get());
        }
        state->shape.reset();
        PlaceStandalone(*state);
    } else if (state->body) {
        RebuildCompound(*state->body);
    }
}

void World::RebuildCompound(BodyState& state) {
    btRigidBody* body = state.body.get();
    if (body->isInWorld()) {
        dynamics_->removeRigidBody(body);
    }
    const Transform* transform = state.rigidbody->transform();
    const btTransform bodyPose = ToBt(transform->position(), transform->rotation());
    const btTransform toBody = bodyPose.inverse();
    auto compound =
        std::make_unique<btCompoundShape>(true, static_cast<int>(state.children.size()));
    std::vector<ColliderState*> shaped;
    for (ColliderState* child : state.children) {
        BuildShape(*child);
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
}

void World::ApplyBodySettings(BodyState& state) {
    const Rigidbody& settings = *state.rigidbody;
    btRigidBody* body = state.body.get();
    int flags = body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (settings.isKinematic()) {
        body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setMassProps(0.0f, btVector3(0, 0, 0));
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        body->forceActivationState(DISABLE_DEACTIVATION);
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
        if (body->getActivationState() == DISABLE_DEACTIVATION) {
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
    bodies_.push_back(state);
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
    }
    RebuildCompound(*state);
    jointsDirty_ = true;
}

void World::RemoveBody(Rigidbody& rigidbody) {
    BodyState* state = rigidbody.state_;
    if (!state) {
        return;
    }
    rigidbody.state_ = nullptr;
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
        EndPairsOf(collider);
        if (child->object) {
            RemoveFollower(*child);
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

void World::SetBodyPose(Rigidbody& rigidbody, const Vec3& position, const Quat& rotation) {
    BodyState* state = rigidbody.state_;
    Transform* transform = rigidbody.transform();
    transform->SetPositionAndRotation(position, rotation);
    if (state) {
        TeleportBody(*state, transform->position(), transform->rotation());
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

void World::TeleportBody(BodyState& state, const Vec3& position, const Quat& rotation) {
    const btTransform pose = ToBt(position, rotation);
    btRigidBody* body = state.body.get();
    body->setWorldTransform(pose);
    body->setInterpolationWorldTransform(pose);
    if (!state.rigidbody->isKinematic()) {
        body->activate(true);
    }
    dynamics_->updateSingleAabb(body);
    state.knownPosition = position;
    state.knownRotation = rotation;
}

void World::Sync() {
    if (Transform::changeCount() == syncedChangeCount_) {
        return;
    }
    for (ColliderState* state : followers_) {
        if (state->collider->transform()->localToWorldMatrix() != state->placed) {
            PlaceStandalone(*state);
        }
    }
    for (BodyState* state : bodies_) {
        const Transform* transform = state->rigidbody->transform();
        const Vec3 position = transform->position();
        const Quat rotation = transform->rotation();
        if (position != state->knownPosition || rotation != state->knownRotation) {
            TeleportBody(*state, position, rotation);
        }
    }
    syncedChangeCount_ = Transform::changeCount();
}

void World::ControllerMoved(CharacterController& controller, std::uint64_t changeCountBefore) {
    ColliderState* state = controller.state_;
    if (!state || !state->object) {
        return;
    }
    PlaceStandalone(*state);
    // Only the controller moved: the world is still in sync unless children moved with it.
    if (changeCountBefore == syncedChangeCount_ && controller.transform()->childCount() == 0) {
        syncedChangeCount_ = Transform::changeCount();
    }
}

void World::Step(float step) {
    Sync();
    BuildJoints();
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
    dynamics_->stepSimulation(step, 0, step);
    WriteBack();
    DispatchContacts();
}

void World::WriteBack() {
    // Reused from step to step, so that stepping allocates nothing once warm.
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
        for (ColliderState* trigger : state->triggers) {
            PlaceStandalone(*trigger);
        }
    }
}

Collider* World::ColliderOf(const btCollisionObject* object, int childIndex) const {
    const Proxy* proxy = ProxyOf(object);
    if (!proxy) {
        return nullptr;
    }
    if (proxy->kind != ProxyKind::Body) {
        return static_cast<const ColliderState*>(proxy)->collider;
    }
    const auto& children = static_cast<const BodyState*>(proxy)->children;
    if (children.empty()) {
        return nullptr;
    }
    const auto index = static_cast<std::size_t>(childIndex);
    return index < children.size() ? children[index]->collider : children.front()->collider;
}

void World::EndPairsOf(const Collider* collider) {
    const std::uint64_t id = collider->InstanceId();
    std::erase_if(touching_, [id](const Touching& pair) {
        return pair.key.first == id || pair.key.second == id;
    });
}

void World::DispatchContacts() {
    auto velocityOf = [](const btCollisionObject* object) {
        const Proxy* proxy = ProxyOf(object);
        if (proxy && proxy->kind == ProxyKind::Body) {
            return FromBt(static_cast<const BodyState*>(proxy)->velocityBeforeStep);
        }
        return Vec3(0.0f);
    };
    std::vector<PointNow>& points = pointsNow_;
    points.clear();
    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* manifold = dispatcher_->getManifoldByIndexInternal(i);
        const btCollisionObject* object0 = manifold->getBody0();
        const btCollisionObject* object1 = manifold->getBody1();
        if (!ProxyOf(object0) || !ProxyOf(object1)) {
            continue;
        }
        for (int j = 0; j < manifold->getNumContacts(); ++j) {
            const btManifoldPoint& point = manifold->getContactPoint(j);
            Collider* c0 = ColliderOf(object0, point.m_index0);
            Collider* c1 = ColliderOf(object1, point.m_index1);
            if (!c0 || !c1 || c0 == c1) {
                continue;
            }
            // Triggers need a real overlap; solid shapes resting on each other hover around zero
            // distance, so they touch within the contact offset (else Enter would repeat).
            const bool trigger = c0->isTrigger() || c1->isTrigger();
            if (point.getDistance() >= (trigger ? 0.0f : kContactOffset)) {
                continue;
            }
            const bool swapped = c1->InstanceId() < c0->InstanceId();
            Collider* a = swapped ? c1 : c0;
            Collider* b = swapped ? c0 : c1;
            const Vec3 v0 = velocityOf(object0);
            const Vec3 v1 = velocityOf(object1);
            // Bullet's normal lies on body 1 and points toward body 0.
            const Vec3 normal = FromBt(point.m_normalWorldOnB) * (swapped ? -1.0f : 1.0f);
            const Vec3 at =
                FromBt((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * btScalar(0.5));
            points.push_back({PairKey{a->InstanceId(), b->InstanceId()}, a, b, trigger,
                              swapped ? v0 - v1 : v1 - v0,
                              ContactPoint{at, normal, point.getDistance(), a, b},
                              point.getAppliedImpulse(), points.size()});
        }
    }
    // A pair's points keep the manifolds' order and its velocity is its first point's. (Not
    // stable_sort: that takes a heap buffer every step.)
    std::sort(points.begin(), points.end(), [](const PointNow& l, const PointNow& r) {
        return l.key != r.key ? l.key < r.key : l.order < r.order;
    });
    pairsNow_.clear();
    contactsNow_.clear();
    for (const PointNow& point : points) {
        if (pairsNow_.empty() || pairsNow_.back().key != point.key) {
            pairsNow_.push_back({point.key, point.a, point.b, point.trigger, contactsNow_.size(), 0,
                                 Vec3(0.0f), point.relativeVelocity});
        }
        PairNow& pair = pairsNow_.back();
        contactsNow_.push_back(point.contact);
        ++pair.contactCount;
        pair.impulse += point.contact.normal * point.impulse;
    }

    std::vector<ContactEvent>& events = contactEvents_;
    events.clear();
    std::vector<Touching>& touching = touchingNext_;
    touching.clear();
    // A pair missing from this step's contacts: triggers exit at once; solid pairs are kept for
    // a few steps, because Bullet drops a compound child's contacts whenever its box stops
    // overlapping, which a resting child does now and then.
    auto lapse = [&](const Touching& was) {
        if (was.trigger) {
            events.push_back({ContactEventKind::TriggerExit, was.a, was.b, 0});
        } else if (was.missedSteps < kSolidGraceSteps && was.a && was.b) {
            touching.push_back({was.key, false, was.a, was.b, was.missedSteps + 1});
        }
    };
    auto previous = touching_.begin();
    for (std::size_t index = 0; index < pairsNow_.size(); ++index) {
        const PairNow& pair = pairsNow_[index];
        for (; previous != touching_.end() && previous->key < pair.key; ++previous) {
            lapse(*previous);
        }
        const bool isNew = previous == touching_.end() || previous->key != pair.key;
        if (!isNew) {
            ++previous;
        }
        if (pair.trigger) {
            if (isNew) {
                events.push_back({ContactEventKind::TriggerEnter, pair.a, pair.b, index});
            }
            events.push_back({ContactEventKind::TriggerStay, pair.a, pair.b, index});
        } else if (isNew) {
            events.push_back({ContactEventKind::CollisionEnter, pair.a, pair.b, index});
        }
        touching.push_back({pair.key, pair.trigger, pair.a, pair.b, 0});
    }
    for (; previous != touching_.end(); ++previous) {
        lapse(*previous);
    }
    // Callbacks may disable or destroy colliders; those end their pairs in the new set.
    touching_.swap(touching);

    for (const ContactEvent& event : events) {
        for (int side = 0; side < 2; ++side) {
            Collider* self = side == 0 ? event.a.get() : event.b.get();
            Collider* other = side == 0 ? event.b.get() : event.a.get();
            if (!self || !other) {
                break;
            }
            switch (event.kind) {
                case ContactEventKind::TriggerEnter:
                    SendToSide(self, [other](Component* c) { c->OnTriggerEnter(other); });
                    break;
                case ContactEventKind::TriggerStay:
                    SendToSide(self, [other](Component* c) { c->OnTriggerStay(other); });
                    break;
                case ContactEventKind::TriggerExit:
                    SendToSide(self, [other](Component* c) { c->OnTriggerExit(other); });
                    break;
                case ContactEventKind::CollisionEnter: {
                    const PairNow& pair = pairsNow_[event.pair];
                    Collision& collision = collision_;
                    collision.collider = other;
                    collision.rigidbody = other->attachedRigidbody();
                    const float sign = side == 0 ? 1.0f : -1.0f;
                    collision.relativeVelocity = pair.relativeVelocity * sign;
                    collision.impulse = pair.impulse * sign;
                    collision.contacts.clear();
                    for (std::size_t i = 0; i < pair.contactCount; ++i) {
                        const ContactPoint& point = contactsNow_[pair.firstContact + i];
                        collision.contacts.push_back(
                            {point.point, point.normal * sign, point.separation, self, other});
                    }
                    SendToSide(self,
                               [&collision](Component* c) { c->OnCollisionEnter(collision); });
                    break;
                }
            }
        }
    }
}

void World::AddJoint(CharacterJoint& joint) {
    if (joint.state_) {
        return;
    }
    auto* state = new JointState();
    state->joint = &joint;
    joint.state_ = state;
    joints_.push_back(state);
    jointsDirty_ = true;
    BuildJoints();
}

void World::RemoveJoint(CharacterJoint& joint) {
    JointState* state = joint.state_;
    if (!state) {
        return;
    }
    joint.state_ = nullptr;
    if (state->constraint) {
        dynamics_->removeConstraint(state->constraint.get());
    }
    std::erase(joints_, state);
    delete state;
}

void World::RebuildJoint(CharacterJoint& joint) {
    JointState* state = joint.state_;
    if (!state) {
        return;
    }
    if (state->constraint) {
        dynamics_->removeConstraint(state->constraint.get());
        state->constraint.reset();
    }
    jointsDirty_ = true;
    BuildJoints();
}

void World::DropJointsOf(const btRigidBody* body) {
    for (JointState* state : joints_) {
        if (state->constraint && (state->bodyA == body || state->bodyB == body)) {
            dynamics_->removeConstraint(state->constraint.get());
            state->constraint.reset();
            jointsDirty_ = true;
        }
    }
}

void World::BuildJoints() {
    if (!jointsDirty_) {
        return;
    }
    jointsDirty_ = false;
    for (JointState* state : joints_) {
        if (state->constraint) {
            continue;
        }
        const CharacterJoint& joint = *state->joint;
        const Rigidbody* own = joint.GetComponent<Rigidbody>();
        const Rigidbody* other = joint.connectedBody();
        if (!own || !own->state_ || (other && !other->state_) ||
            (!other && joint.hasConnectedBody())) {
            // Waits for its bodies; AddBody marks the joints for another look.
            continue;
        }
        const Transform* transform = own->transform();
        const Quat rotation = transform->rotation();
        const Vec3 twist = math::NormalizedOrZero(rotation * joint.axis());
        Vec3 swing = rotation * joint.swingAxis();
        swing = math::NormalizedOrZero(swing - twist * glm::dot(swing, twist));
        if (twist == Vec3(0.0f) || swing == Vec3(0.0f)) {
            continue;
        }
        // Bullet's twist limit is symmetric: centre the frame of A between the two limits.
        const float low = joint.lowTwistLimit() * math::kDeg2Rad;
        const float high = joint.highTwistLimit() * math::kDeg2Rad;
        const Mat3 basis(twist, swing, glm::cross(twist, swing));
        const Mat3 centred =
            Mat3(glm::mat3_cast(glm::angleAxis(0.5f * (low + high), twist))) * basis;
        const Vec3 anchor = transform->TransformPoint(joint.anchor());
        auto frame = [&anchor](const Mat3& m) {
            return btTransform(btMatrix3x3(m[0][0], m[1][0], m[2][0], m[0][1], m[1][1], m[2][1],
                                           m[0][2], m[1][2], m[2][2]),
                               ToBt(anchor));
        };
        btRigidBody* a = own->state_->body.get();
        const btTransform frameA = a->getWorldTransform().inverse() * frame(centred);
        if (other) {
            btRigidBody* b = other->state_->body.get();
            const btTransform frameB = b->getWorldTransform().inverse() * frame(basis);
            state->constraint = std::make_unique<btConeTwistConstraint>(*a, *b, frameA, frameB);
            state->bodyB = b;
        } else {
            state->constraint = std::make_unique<btConeTwistConstraint>(*a, frameA);
            state->bodyB = nullptr;
        }
        state->bodyA = a;
        state->constraint->setLimit(joint.swing2Limit() * math::kDeg2Rad,
                                    joint.swing1Limit() * math::kDeg2Rad, 0.5f * (high - low));
        dynamics_->addConstraint(state->constraint.get(), !joint.enableCollision());
    }
}

}  // namespace engine::physics_detail
