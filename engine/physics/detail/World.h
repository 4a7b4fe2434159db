#pragma once

// Internal to engine/physics: the Bullet-side state behind the components. Nothing outside
// engine/physics includes this header.

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"
#include "engine/physics/detail/ControllerSolver.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class CharacterController;
class CharacterJoint;
class Collider;
class Rigidbody;
class Mesh;
class GameObject;
}  // namespace engine

namespace engine::physics_detail {

inline btVector3 ToBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat FromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform ToBt(const Vec3& position, const Quat& rotation) {
    return btTransform(ToBt(rotation), ToBt(position));
}

// What a Bullet collision object stands for; its user pointer points at one of these.
enum class ProxyKind : std::uint8_t {
    Static,      // a collider following its transform
    Trigger,     // a trigger collider, following its transform (or its rigidbody's)
    Body,        // a rigidbody with its compound of colliders
    Controller,  // a character controller's capsule
};

struct Proxy {
    explicit Proxy(ProxyKind kind) : kind(kind) {}
    ProxyKind kind;
};

// A mesh's triangles and search tree, shared by every collider using the same mesh version.
struct CookedMesh {
    std::vector<float> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

struct BodyState;

struct ColliderState : Proxy {
    explicit ColliderState(ProxyKind kind) : Proxy(kind) {}
    Collider* collider = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    std::shared_ptr<CookedMesh> mesh;
    // Own collision object for static, trigger and controller kinds; none for a compound child.
    std::unique_ptr<btCollisionObject> object;
    // The rigidbody this collider is part of (a compound child) or follows (a trigger).
    BodyState* body = nullptr;
    // World matrix and scale of the transform when the shape was last placed.
    Mat4 placed{0.0f};
    Vec3 scale{0.0f};
    // A controller's broadphase box, kept larger than its capsule so that small moves leave the
    // broadphase tree alone.
    btVector3 fatLo{0, 0, 0};
    btVector3 fatHi{0, 0, 0};
    // A controller's capsule and layer as last placed, read by other controllers' moves.
    Vec3 capsuleCenter{0.0f};
    float capsuleRadius = 0.0f;
    float capsuleHalf = 0.0f;
    int layer = 0;
    std::size_t followSlot = 0;
};

struct JointState;

struct BodyState : Proxy {
    BodyState() : Proxy(ProxyKind::Body) {}
    Rigidbody* rigidbody = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderState*> children;  // by compound child index
    std::vector<ColliderState*> triggers;
    // The transform's pose as the world last wrote or read it.
    Vec3 knownPosition{0.0f};
    Quat knownRotation = math::Identity();
    bool hasMovePosition = false;
    bool hasMoveRotation = false;
    Vec3 movePosition{0.0f};
    Quat moveRotation = math::Identity();
    btVector3 velocityBeforeStep{0, 0, 0};
};

struct JointState {
    CharacterJoint* joint = nullptr;
    std::unique_ptr<btConeTwistConstraint> constraint;
    btRigidBody* bodyA = nullptr;
    btRigidBody* bodyB = nullptr;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Settings.
    std::array<std::string, Physics::kLayerCount> layerNames;
    std::array<std::uint32_t, Physics::kLayerCount> layerCollides;
    bool queriesHitTriggers = true;
    std::uint64_t raycastCount = 0;
    Vec3 gravity() const { return gravity_; }
    void SetGravity(const Vec3& gravity);
    bool LayersCollide(int a, int b) const {
        return (layerCollides[static_cast<std::size_t>(a)] >> b) & 1u;
    }

    // Registration, from the components' hooks and setters.
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void RebuildCollider(Collider& collider);
    void AddBody(Rigidbody& rigidbody);
    void RemoveBody(Rigidbody& rigidbody);
    // Takes the body out of the world and back in, for changes Bullet only reads on entry.
    void ReinsertBody(Rigidbody& rigidbody);
    void SetBodyPose(Rigidbody& rigidbody, const Vec3& position, const Quat& rotation);
    // Drops pairs that the layer matrix no longer allows.
    void RefilterPairs();
    static Rigidbody* AttachedBody(const Collider& collider);
    // Mass, flags, gravity, damping, constraints and detection mode from the component.
    void ApplyBodySettings(BodyState& state);
    void AddJoint(CharacterJoint& joint);
    void RemoveJoint(CharacterJoint& joint);
    void RebuildJoint(CharacterJoint& joint);

    void Step(float step);
    void Sync();

    bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                 int layerMask);
    std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                       int layerMask);

    // Everything solid near `box` that the controller's layer collides with, itself excepted.
    void GatherObstacles(const CharacterController& controller, const Vec3& lo, const Vec3& hi,
                         Obstacles& out);
    // Places the controller's capsule after a Move; keeps the world in sync when it was.
    void ControllerMoved(CharacterController& controller, std::uint64_t changeCountBefore);

    btDiscreteDynamicsWorld& dynamics() { return *dynamics_; }
    Obstacles& scratch() { return scratch_; }
    bool ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const;
    // The collider behind a collision object (a compound's child by index).
    Collider* ColliderOf(const btCollisionObject* object, int childIndex) const;

private:
    struct PairKey {
        std::uint64_t first;
        std::uint64_t second;
        auto operator<=>(const PairKey&) const = default;
    };
    // One contact point of this step, before the points are grouped by pair.
    struct PointNow {
        PairKey key;
        Collider* a;  // the lower instance id
        Collider* b;
        bool trigger;
        Vec3 relativeVelocity;  // of b relative to a
        ContactPoint contact;   // as seen from a
        float impulse;
        std::size_t order;  // of discovery, to keep a pair's points in the manifolds' order
    };
    // The points of one pair this step: contacts_[firstContact, firstContact + contactCount).
    struct PairNow {
        PairKey key;
        Collider* a;
        Collider* b;
        bool trigger;
        std::size_t firstContact;
        std::size_t contactCount;
        Vec3 impulse;           // on a
        Vec3 relativeVelocity;  // of b relative to a
    };
    struct Touching {
        PairKey key;
        bool trigger;
        Ref<Collider> a;
        Ref<Collider> b;
        int missedSteps;
    };
    enum class ContactEventKind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };
    struct ContactEvent {
        ContactEventKind kind;
        Ref<Collider> a;
        Ref<Collider> b;
        std::size_t pair;  // into pairsNow_, for collision enters
    };

    void BuildShape(ColliderState& state);
    void PlaceStandalone(ColliderState& state);
    void PlaceController(ColliderState& state);
    void RebuildCompound(BodyState& state);
    void AddFollower(ColliderState& state);
    void RemoveFollower(ColliderState& state);
    void TeleportBody(BodyState& state, const Vec3& position, const Quat& rotation);
    void WriteBack();
    void DispatchContacts();
    void BuildJoints();
    void DropJointsOf(const btRigidBody* body);
    void EndPairsOf(const Collider* collider);
    std::shared_ptr<CookedMesh> Cook(const Mesh& mesh);

    Vec3 gravity_{0.0f, -9.81f, 0.0f};
    // Declared so that every part outlives the parts that use it.
    std::unique_ptr<btOverlapFilterCallback> filter_;
    std::unique_ptr<btGhostPairCallback> ghostPairs_;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;

    std::vector<ColliderState*> followers_;  // colliders with their own object
    std::vector<BodyState*> bodies_;
    std::vector<JointState*> joints_;
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::weak_ptr<CookedMesh>> meshes_;
    // Pairs touching after the last step, sorted by key.
    std::vector<Touching> touching_;
    // Scratch of DispatchContacts, kept so that steps with contacts allocate nothing once warm.
    std::vector<PointNow> pointsNow_;
    std::vector<PairNow> pairsNow_;
    std::vector<ContactPoint> contactsNow_;
    std::vector<Touching> touchingNext_;
    std::vector<ContactEvent> contactEvents_;
    Collision collision_;
    std::uint64_t syncedChangeCount_ = ~std::uint64_t{0};
    bool jointsDirty_ = false;
    Obstacles scratch_;
    std::vector<const btCollisionObject*> candidates_;
    struct WriteOrder {
        int depth;
        std::size_t slot;
        BodyState* state;
    };
    std::vector<WriteOrder> writeOrder_;
};

// Layer of the object a collider or body sits on.
int LayerOf(const Collider& collider);

// The current runtime's world, made on first use; none without a runtime.
World* CurrentWorld();

// Calls `hook` on every active and enabled component of the object, stopping if a hook
// destroys the object.
template <class Hook>
void SendToObject(GameObject* object, Hook hook) {
    Ref<GameObject> alive(object);
    for (std::size_t i = 0; alive && i < object->components().size(); ++i) {
        Component* component = object->components()[i].get();
        if (component->isActiveAndEnabled()) {
            hook(component);
        }
    }
}

}  // namespace engine::physics_detail
