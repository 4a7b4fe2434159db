#pragma once

// Internal to engine/physics: which collider pairs touch from step to step, and the trigger and
// collision hooks that tells the components.

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/physics/Collision.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class btDispatcher;

namespace engine {
class Collider;
}  // namespace engine

namespace engine::physics_detail {

// Turns each step's contact manifolds into OnTriggerEnter/Stay/Exit and
// OnCollisionEnter/Stay/Exit calls, pairs in ascending order of their colliders' instance ids. Its
// buffers are kept from step to step, so that steps with contacts allocate nothing once warm.
class ContactTracker {
public:
    // Two colliders found overlapping outside Bullet's pair cache (a trigger and a controller).
    struct Overlap {
        Collider* a;
        Collider* b;
    };
    // Reads the contacts the step left in the dispatcher, adds the trigger overlaps found
    // outside it, compares them with the last step's and calls the hooks. Hooks may disable or
    // destroy colliders, whose pairs end there (no Exit follows), and create new ones, which
    // take part from the next step on.
    void Dispatch(btDispatcher& dispatcher, const std::vector<Overlap>& triggerOverlaps);
    // Forgets the collider's pairs without calling Exit: it is leaving the world.
    void EndPairsOf(const Collider* collider);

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
    // The points of one pair this step: contactsNow_[firstContact, firstContact + contactCount).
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
    enum class ContactEventKind {
        TriggerEnter,
        TriggerStay,
        TriggerExit,
        CollisionEnter,
        CollisionStay,
        CollisionExit
    };
    struct ContactEvent {
        ContactEventKind kind;
        Ref<Collider> a;
        Ref<Collider> b;
        std::size_t pair;  // into pairsNow_, for collision enters and stays
    };

    // Fills pairsNow_ and contactsNow_ from the manifolds and the overlaps.
    void Gather(btDispatcher& dispatcher, const std::vector<Overlap>& triggerOverlaps);
    // Compares pairsNow_ with touching_, fills events_ and makes the new set current.
    void Compare();
    // Calls the hooks of events_ on both sides.
    void Send();
    // The collision as `self`, the event's side `side` (0: a), sees it; held in collision_.
    const Collision& Describe(const ContactEvent& event, int side, Collider* self, Collider* other);

    // Pairs touching after the last step, sorted by key.
    std::vector<Touching> touching_;
    std::vector<PointNow> pointsNow_;
    std::vector<PairNow> pairsNow_;
    std::vector<ContactPoint> contactsNow_;
    std::vector<Touching> touchingNext_;
    std::vector<ContactEvent> events_;
    Collision collision_;
};

// Calls `hook` on every active and enabled component of the object whose type overrides
// `which` (see ForEachComponent for what hooks may change meanwhile).
template <class Hook>
void SendToObject(GameObject* object, Component::Hook which, Hook hook) {
    object->ForEachComponent(
        [&hook](Component& component) {
            if (component.isActiveAndEnabled()) {
                hook(&component);
            }
        },
        which);
}

// The same for every component, for hooks without a flag of their own.
template <class Hook>
void SendToObject(GameObject* object, Hook hook) {
    object->ForEachComponent([&hook](Component& component) {
        if (component.isActiveAndEnabled()) {
            hook(&component);
        }
    });
}

}  // namespace engine::physics_detail
