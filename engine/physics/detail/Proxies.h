#pragma once

// Internal to engine/physics: the world's record of each collider and rigidbody, which the
// Bullet collision objects point back at.

#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/ControllerGrid.h"
#include "engine/physics/detail/ControllerSolver.h"
#include "engine/physics/detail/NearPhase.h"

#include <btBulletDynamicsCommon.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine

namespace engine::physics_detail {

struct CookedMesh;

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
    NearSnapshot nearSnapshot;
};

struct BodyState;
class World;

// The world's unordered lists of records, in which each record keeps its own index (`slot`):
// adding and removing cost O(1); removing moves the last record into the hole.
template <class T, class Owner>
void AddIndexed(std::vector<T*>& list, T& record, std::size_t Owner::*slot) {
    record.*slot = list.size();
    list.push_back(&record);
}
template <class T, class Owner>
void RemoveIndexed(std::vector<T*>& list, T& record, std::size_t Owner::*slot) {
    T* last = list.back();
    list[record.*slot] = last;
    last->*slot = record.*slot;
    list.pop_back();
}

// A record of the world that follows a transform: colliders with their own object and
// rigidbodies (the only watchers of transforms are these). Several on one transform form a
// chain from the one the transform points at; a change puts each of them on the world's list of
// records to bring up to date, so a sync reads only what moved.
struct TransformFollower : TransformWatcher {
    static constexpr std::size_t kNotDirty = ~std::size_t{0};
    void TransformChanged() final;
    // Puts this record on the world's list to bring up to date.
    virtual void MarkDirty() = 0;
    // Set while it watches its transform.
    World* world = nullptr;
    TransformFollower* nextOnTransform = nullptr;
    // Index in the world's list of records whose transform changed since they were brought up
    // to date.
    std::size_t dirtySlot = kNotDirty;

protected:
    ~TransformFollower() = default;
};

struct ColliderState final : Proxy, TransformFollower {
    explicit ColliderState(ProxyKind kind) : Proxy(kind) {}
    ColliderState(const ColliderState&) = delete;
    ColliderState& operator=(const ColliderState&) = delete;
    void MarkDirty() override;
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
    // A controller's slot in the world's controller grid. Controllers stay out of Bullet's
    // broadphase: their object only serves Bullet's narrowphase against triggers and rays, and
    // is placed when those read it (PlacedCapsule).
    int gridSlot = -1;
    // A trigger's index in the world's list of triggers with their own object.
    std::size_t triggerSlot = 0;
    // Index in the world's list of colliders with their own object.
    std::size_t followSlot = 0;
};

struct BodyState final : Proxy, TransformFollower {
    BodyState() : Proxy(ProxyKind::Body) {}
    BodyState(const BodyState&) = delete;
    BodyState& operator=(const BodyState&) = delete;
    void MarkDirty() override;
    // Kinematic with no shapes (an animated bone): nothing meets it, so the world neither places
    // it nor follows its transform until it gets a shape or turns dynamic.
    bool Inert() const;
    Rigidbody* rigidbody = nullptr;
    // Grows with each body the world registers: a sync teleports bodies in this order.
    std::uint64_t sequence = 0;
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

// A controller's collision object, placed at its capsule as the grid holds it: moves leave the
// object alone, since only triggers and ray casts read it.
inline btCollisionObject& PlacedCapsule(const ControllerGrid::Capsule& capsule) {
    btCollisionObject& object = *capsule.state->object;
    object.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(capsule.center)));
    return object;
}

// The record behind a collision object; none for objects that are not ours (the benchmark's
// reference controllers).
inline const Proxy* ProxyOf(const btCollisionObject* object) {
    return static_cast<const Proxy*>(object->getUserPointer());
}

// The collider behind a collision object (a compound's child by index).
inline Collider* ColliderOf(const btCollisionObject* object, int childIndex) {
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

}  // namespace engine::physics_detail
