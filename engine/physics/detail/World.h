#pragma once

// Internal to engine/physics: the Bullet-side state behind the components. Nothing outside
// engine/physics includes this header.
//
// The world's work is spread by job: World.cpp (set-up, layers and pair filtering, syncing and
// stepping), Colliders.cpp (colliders with their own collision object and how they follow their
// transforms), Bodies.cpp (rigidbodies, their compounds and settings, poses to Bullet and back),
// Joints.cpp, Queries.cpp (ray casts and the controllers' obstacle gathering),
// ControllerTriggers.cpp (controllers meeting triggers); Shapes and Contacts are parts of their
// own.

#include "engine/math/Math.h"
#include "engine/physics/Physics.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/Contacts.h"
#include "engine/physics/detail/ControllerGrid.h"
#include "engine/physics/detail/ControllerSolver.h"
#include "engine/physics/detail/NearPhase.h"
#include "engine/physics/detail/Proxies.h"
#include "engine/physics/detail/Shapes.h"
#include "engine/physics/detail/StaticTiles.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class CharacterController;
class CharacterJoint;
class Collider;
class Rigidbody;
}  // namespace engine

namespace engine::physics_detail {

struct JointState;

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
    // `transformAlive` is false when the collider goes with its object, after its transform.
    void RemoveCollider(Collider& collider, bool transformAlive = true);
    void RebuildCollider(Collider& collider);
    void AddBody(Rigidbody& rigidbody);
    // `transformAlive` as for RemoveCollider.
    void RemoveBody(Rigidbody& rigidbody, bool transformAlive = true);
    // Takes the body out of the world and back in, for changes Bullet only reads on entry.
    void ReinsertBody(Rigidbody& rigidbody);
    void SetBodyPose(Rigidbody& rigidbody, const Vec3& position, const Quat& rotation);
    // Drops pairs that the layer matrix no longer allows.
    void RefilterPairs();
    static Rigidbody* AttachedBody(const Collider& collider);
    // The same for a collider in a contact, from its record: the body whose collision object
    // touched, without a walk up the hierarchy.
    static Rigidbody* ContactBody(const Collider& collider);
    // Mass, flags, gravity, damping, constraints and detection mode from the component.
    void ApplyBodySettings(BodyState& state);
    // Takes an inert body (kinematic, no shapes) out of the broadphase and puts others back.
    void PlaceInBroadphase(BodyState& state);
    void AddJoint(CharacterJoint& joint);
    void RemoveJoint(CharacterJoint& joint);
    void RebuildJoint(CharacterJoint& joint);

    void Step(float step);
    // Applies transforms written by game code since the last look.
    void Sync();

    bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                 int layerMask);
    std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                       int layerMask);

    // Everything solid near `box` that the controller's layer collides with, itself excepted.
    void GatherObstacles(const CharacterController& controller, const Vec3& lo, const Vec3& hi,
                         Obstacles& out);
    // Places the controller's capsule after a Move.
    void ControllerMoved(CharacterController& controller);

    btDiscreteDynamicsWorld& dynamics() { return *dynamics_; }
    Obstacles& scratch() { return scratch_; }
    bool ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const;
    // From the transform watchers.
    void MarkDirty(ColliderState& state);
    void MarkDirty(BodyState& state);

private:
    // Colliders.cpp
    void AddFollower(ColliderState& state);
    void RemoveFollower(ColliderState& state, bool transformAlive);
    // Joins the chain of records following `transform`; placing reads the world matrix, which
    // arms the watcher.
    void Watch(Transform& transform, TransformFollower& follower);
    void Unwatch(Transform& transform, TransformFollower& follower);
    void ClearDirty(ColliderState& state);
    // Puts a collider's own object where its transform is, rebuilding the shape when the scale
    // changed.
    void PlaceStandalone(ColliderState& state);
    void PlaceObject(ColliderState& state);
    void PlaceController(ColliderState& state);
    // Re-places the colliders whose transform changed since they were placed.
    void SyncColliders();

    // Bodies.cpp
    void RebuildCompound(BodyState& state);
    // A compound child on an object below its body's watches its transform, so that moving it
    // within the body rebuilds the compound; one on the body's own object moves with the body.
    void WatchChild(ColliderState& child);
    void UnwatchChild(ColliderState& child, bool transformAlive);
    // Rebuilds the compound when the child moved within its body since it was placed.
    void SyncChild(ColliderState& child);
    void TeleportBody(BodyState& state, const Vec3& position, const Quat& rotation);
    void ClearDirty(BodyState& state);
    // Teleports the bodies whose transform game code moved, in the order they were registered.
    void SyncBodies();
    // Before the simulation: notes velocities for contact reports and applies MovePosition and
    // MoveRotation.
    void ApplyBodyMoves();
    // After it: writes the poses of moved and awake bodies to their transforms.
    void WriteBack();

    // Queries.cpp
    // Collision objects of `kind` whose broadphase box overlaps [lo, hi], into candidates_.
    void CollectFromTree(const btVector3& lo, const btVector3& hi, ProxyKind kind);
    void GatherStatics(const Vec3& lo, const Vec3& hi, StaticCache& cache);
    // Whether the static colliders changed nowhere in the cache's box since it was checked.
    bool StillValid(StaticCache& cache) const;

    // Colliders.cpp
    // Notes that a static collider's object changes where its broadphase box now is.
    void NoteStaticChange(const btCollisionObject& object);

    // ControllerTriggers.cpp
    // Fills triggerOverlaps_ with the controllers whose capsules overlap triggers now.
    void FindControllerTriggers();

    // Joints.cpp
    void BuildJoints();
    void DropJointsOf(const btRigidBody* body);

    Vec3 gravity_{0.0f, -9.81f, 0.0f};
    // Declared so that every part outlives the parts that use it.
    std::unique_ptr<btOverlapFilterCallback> filter_;
    std::unique_ptr<btGhostPairCallback> ghostPairs_;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
    std::unique_ptr<NearPhaseDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
    MeshCache meshes_;
    ContactTracker contacts_;

    // Colliders with their own object, each knowing its slot.
    std::vector<ColliderState*> followers_;
    // Those of them whose transform changed since they were placed, each knowing its slot.
    std::vector<ColliderState*> dirty_;

    std::vector<BodyState*> bodies_;
    // Those whose transform changed since the world last read or wrote it, each knowing its slot.
    std::vector<BodyState*> dirtyBodies_;
    std::uint64_t bodySequence_ = 0;
    struct WriteOrder {
        int depth;
        std::size_t slot;
        BodyState* state;
    };
    // Scratch of WriteBack, kept so that stepping allocates nothing once warm.
    std::vector<WriteOrder> writeOrder_;

    std::vector<JointState*> joints_;
    bool jointsDirty_ = false;

    // Scratch of the controllers' moves.
    Obstacles scratch_;
    std::vector<const btCollisionObject*> candidates_;
    std::vector<char> allowedOwners_;
    btAlignedObjectArray<const btDbvtNode*> treeStack_;
    // Controllers' capsules, for moves, triggers and ray casts: they stay out of Bullet's
    // broadphase.
    ControllerGrid controllerGrid_;
    // Triggers with their own object, each knowing its slot, and the step's overlaps of
    // controllers with them.
    std::vector<ColliderState*> triggers_;
    std::vector<ContactTracker::Overlap> triggerOverlaps_;
    StaticTiles staticTiles_;
    // Counts the changes of static colliders (appearing, going, moving, changing shape); the
    // latest ones keep the box they touched, so that only the caches they touch are gathered
    // again, and caches older than the ring are gathered again whatever they hold.
    struct StaticChange {
        std::uint64_t epoch = 0;
        btVector3 lo{0, 0, 0};
        btVector3 hi{0, 0, 0};
    };
    static constexpr std::size_t kStaticChangeRing = 64;
    std::uint64_t staticEpoch_ = 1;
    std::array<StaticChange, kStaticChangeRing> staticChanges_{};
};

// Layer of the object a collider or body sits on.
int LayerOf(const Collider& collider);

// The current runtime's world, made on first use; none without a runtime.
World* CurrentWorld();

}  // namespace engine::physics_detail
