// Colliders with a collision object of their own (static and trigger colliders without a
// rigidbody, triggers riding on one, character controllers) and how they follow their
// transforms. Colliders that are part of a rigidbody live in its compound (Bodies.cpp).

#include "engine/core/Transform.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/World.h"

namespace engine::physics_detail {

// A set state_ means the collider is already in. Otherwise it becomes either a child of its
// rigidbody's compound or a follower with its own collision object.
void World::AddCollider(Collider& collider) {
    if (collider.state_) {
        return;
    }
    Rigidbody* rigidbody = collider.attachedRigidbody();
    ProxyKind kind = ProxyKind::Static;
    if (collider.shape() == Collider::Shape::Controller) {
        kind = ProxyKind::Controller;
        // Dropping the rigidbody keeps a controller out of both branches below, so it gets its own
        // object even when a body is attached.
        rigidbody = nullptr;
    } else if (collider.isTrigger()) {
        kind = ProxyKind::Trigger;
    }
    auto* state = new ColliderState(kind);
    state->collider = &collider;
    collider.state_ = state;
    // A solid collider on a rigidbody gets no object of its own. That null state->object is how
    // RemoveCollider, RebuildCollider and SyncColliders later recognise a compound child.
    if (rigidbody && kind == ProxyKind::Static) {
        state->body = rigidbody->state_;
        state->body->children.push_back(state);
        WatchChild(*state);
        RebuildCompound(*state->body);
        return;
    }
    if (rigidbody && kind == ProxyKind::Trigger) {
        state->body = rigidbody->state_;
        state->body->triggers.push_back(state);
    }
    AddFollower(*state);
}

// A transform holds one watcher, the head of a list linked through nextOnTransform, so the head
// passes the change on to the followers behind it.
void TransformFollower::TransformChanged() {
    for (TransformFollower* follower = this; follower != nullptr;
         follower = follower->nextOnTransform) {
        follower->MarkDirty();
    }
}

void ColliderState::MarkDirty() {
    world->MarkDirty(*this);
}

void World::RemoveCollider(Collider& collider, bool transformAlive) {
    ColliderState* state = collider.state_;
    if (!state) {
        return;
    }
    collider.state_ = nullptr;
    contacts_.EndPairsOf(&collider);
    if (state->object) {
        RemoveFollower(*state, transformAlive);
        if (state->body) {
            std::erase(state->body->triggers, state);
        }
    } else if (state->body) {
        UnwatchChild(*state, transformAlive);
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
    // A solid collider, compound child or not, has kind Static, so turning isTrigger on gives
    // false != true. Flags, lists and body membership are chosen on adding, hence the remove and
    // add.
    const bool kindChanged = (state->kind == ProxyKind::Trigger) != collider.isTrigger() &&
                             state->kind != ProxyKind::Controller;
    if (kindChanged) {
        RemoveCollider(collider);
        AddCollider(collider);
    } else if (state->object) {
        if (state->kind == ProxyKind::Static) {
            // Noted while the broadphase handle still holds the old bounds; once the object is
            // removed, PlaceStandalone's first note finds no handle and does nothing.
            NoteStaticChange(*state->object);
        }
        if (state->object->getBroadphaseHandle()) {
            dynamics_->removeCollisionObject(state->object.get());
        }
        // An empty shape makes PlaceObject or PlaceController build a new one even though the
        // scale is unchanged.
        state->shape.reset();
        PlaceStandalone(*state);
    } else if (state->body) {
        RebuildCompound(*state->body);
    }
}

void World::AddFollower(ColliderState& state) {
    auto object = std::make_unique<btCollisionObject>();
    // Goes in as Proxy* because a void pointer forgets its type: a reader must cast back to that
    // same base, whose address may differ from the state's.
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
    if (state.kind == ProxyKind::Controller) {
        state.gridSlot = controllerGrid_.Add(&state, state.collider);
    } else if (state.kind == ProxyKind::Trigger) {
        AddIndexed(triggers_, state, &ColliderState::triggerSlot);
    }
    AddIndexed(followers_, state, &ColliderState::followSlot);
    Watch(*state.collider->transform(), state);
    PlaceStandalone(state);
}

void World::RemoveFollower(ColliderState& state, bool transformAlive) {
    if (state.kind == ProxyKind::Static) {
        NoteStaticChange(*state.object);
    }
    if (state.object->getBroadphaseHandle()) {
        dynamics_->removeCollisionObject(state.object.get());
    }
    ClearDirty(state);
    // With the transform gone there is no watcher list left to unlink from.
    if (transformAlive) {
        Unwatch(*state.collider->transform(), state);
    }
    if (state.gridSlot != ControllerGrid::kNone) {
        controllerGrid_.Remove(state.gridSlot);
        state.gridSlot = ControllerGrid::kNone;
    }
    if (state.kind == ProxyKind::Trigger) {
        RemoveIndexed(triggers_, state, &ColliderState::triggerSlot);
    }
    RemoveIndexed(followers_, state, &ColliderState::followSlot);
}

// Pushes the follower onto the front of the transform's list. The static_cast is unchecked, so
// whatever already watches the transform must be a TransformFollower too.
void World::Watch(Transform& transform, TransformFollower& follower) {
    follower.world = this;
    follower.nextOnTransform = static_cast<TransformFollower*>(transform.watcher());
    transform.SetWatcher(&follower);
}

void World::Unwatch(Transform& transform, TransformFollower& follower) {
    if (transform.watcher() == &follower) {
        transform.SetWatcher(follower.nextOnTransform);
    } else {
        // Walks to the follower's predecessor: in a list C, B, A, removing B stops at C and links
        // it to A. An unlisted follower leaves the list unchanged.
        auto* at = static_cast<TransformFollower*>(transform.watcher());
        while (at != nullptr && at->nextOnTransform != &follower) {
            at = at->nextOnTransform;
        }
        if (at != nullptr) {
            at->nextOnTransform = follower.nextOnTransform;
        }
    }
    follower.nextOnTransform = nullptr;
    follower.world = nullptr;
}

// dirtySlot doubles as the flag, so ten changes between two syncs leave a single entry.
void World::MarkDirty(ColliderState& state) {
    if (state.dirtySlot == TransformFollower::kNotDirty) {
        AddIndexed(dirty_, state, &TransformFollower::dirtySlot);
    }
}

void World::ClearDirty(ColliderState& state) {
    if (state.dirtySlot == TransformFollower::kNotDirty) {
        return;
    }
    RemoveIndexed(dirty_, state, &TransformFollower::dirtySlot);
    state.dirtySlot = TransformFollower::kNotDirty;
}

// A moved static changes both the space it left and the space it now fills. From epoch 7, its old
// bounds are noted as 8 and its new ones as 9.
void World::PlaceStandalone(ColliderState& state) {
    const bool isStatic = state.kind == ProxyKind::Static;
    if (isStatic) {
        NoteStaticChange(*state.object);
    }
    PlaceObject(state);
    if (isStatic) {
        NoteStaticChange(*state.object);
    }
}

void World::NoteStaticChange(const btCollisionObject& object) {
    const btBroadphaseProxy* handle = object.getBroadphaseHandle();
    if (!handle) {
        return;
    }
    ++staticEpoch_;
    // The ring overwrites its oldest entry; with four slots, epoch 9 would replace epoch 5 in slot
    // 1. Storing the epoch lets a reader tell which change a slot holds.
    staticChanges_[staticEpoch_ % kStaticChangeRing] = {staticEpoch_, handle->m_aabbMin,
                                                        handle->m_aabbMax};
}

void World::PlaceObject(ColliderState& state) {
    if (state.kind == ProxyKind::Controller) {
        PlaceController(state);
        return;
    }
    btCollisionObject* object = state.object.get();
    const Mat4& world = state.collider->transform()->localToWorldMatrix();
    const Vec3 scale = glm::abs(Decompose(world).scale);
    if (!state.shape || scale != state.scale) {
        if (object->getBroadphaseHandle()) {
            dynamics_->removeCollisionObject(object);
        }
        BuildShape(state, meshes_);
        if (!state.shape) {
            // Without a shape the object stays out of the world. Recording the matrix keeps
            // SyncColliders from trying again until the transform really changes.
            state.placed = world;
            return;
        }
        object->setCollisionShape(state.shape.get());
        object->setWorldTransform(ShapePose(*state.collider, world));
        dynamics_->addCollisionObject(object, btBroadphaseProxy::DefaultFilter,
                                      btBroadphaseProxy::AllFilter);
        if (state.kind != ProxyKind::Trigger) {
            // Bullet skips pairs in which neither object is active, so sleeping statics are not
            // tested against each other.
            object->setActivationState(ISLAND_SLEEPING);
        }
    } else {
        object->setWorldTransform(ShapePose(*state.collider, world));
        // Changing the transform alone leaves the broadphase bounds where they were, and for a
        // static NoteStaticChange reads them right after this.
        dynamics_->updateSingleAabb(object);
    }
    state.placed = world;
}

void World::PlaceController(ColliderState& state) {
    const auto& controller = static_cast<const CharacterController&>(*state.collider);
    const Vec3 scale = glm::abs(controller.transform()->lossyScale());
    if (!state.shape || scale != state.scale) {
        BuildShape(state, meshes_);
        state.scale = scale;
        state.object->setCollisionShape(state.shape.get());
    }
    const CharacterController::WorldCapsule capsule = controller.worldCapsule();
    state.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(capsule.center)));
    controllerGrid_.Place(state.gridSlot, capsule.center, capsule.radius, capsule.halfSegment,
                          LayerOf(controller));
    state.placed = controller.transform()->localToWorldMatrix();
}

void World::SyncColliders() {
    // Placing only reads transforms, so nothing joins the list while it drains. Every entry reads
    // its world matrix, which arms its watcher again.
    for (ColliderState* state : dirty_) {
        // Reset by hand, as ClearDirty would take entries out of dirty_ during this loop over it.
        state->dirtySlot = TransformFollower::kNotDirty;
        if (!state->object) {
            SyncChild(*state);
        } else if (state->collider->transform()->localToWorldMatrix() != state->placed) {
            PlaceStandalone(*state);
        }
    }
    dirty_.clear();
}

// Places the controller at once instead of at the next SyncColliders, and takes it off the dirty
// list first so that it is not placed twice for the same move.
void World::ControllerMoved(CharacterController& controller) {
    ColliderState* state = controller.state_;
    if (!state || !state->object) {
        return;
    }
    ClearDirty(*state);
    PlaceStandalone(*state);
}

}  // namespace engine::physics_detail
