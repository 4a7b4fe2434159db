/*
 * Turns the contact points a physics step leaves behind into enter, stay and exit hooks. Dispatch
 * runs three passes that hand data on through member buffers: Gather flattens points and trigger
 * overlaps into one list and groups it by collider pair, Compare merges those groups with the
 * pairs remembered from before and queues events, and Send delivers each event to both sides. Both
 * pair lists are sorted by key, which the merge relies on. Events refer to groups by index, so the
 * gathered buffers must stay unchanged until Send is done.
 */
#include "engine/physics/detail/Contacts.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/Proxies.h"
#include "engine/physics/detail/World.h"

#include <algorithm>

namespace engine::physics_detail {
namespace {

// Distance within which solid shapes count as touching for contact reports.
constexpr float kContactOffset = 0.01f;
// Steps a solid pair may miss from the contacts and still count as touching (0.1 s at 50 Hz).
constexpr int kSolidGraceSteps = 5;

// Anything that is not a body counts as at rest. One vector serves all points of an object, so
// spin adds nothing to a contact's relative velocity.
Vec3 VelocityBeforeStep(const btCollisionObject* object) {
    const Proxy* proxy = ProxyOf(object);
    if (proxy && proxy->kind == ProxyKind::Body) {
        // The kind check above is what makes this downcast valid.
        return FromBt(static_cast<const BodyState*>(proxy)->velocityBeforeStep);
    }
    return Vec3(0.0f);
}

// The objects told about a collider's contacts: its own, and its rigidbody's when that differs.
template <class Hook>
void SendToSide(Collider* collider, Component::Hook which, Hook hook) {
    Ref<Collider> alive(collider);
    GameObject* own = collider->gameObject();
    // The body is looked up before any hook runs, so a hook that changes the hierarchy does not
    // change who is told.
    Rigidbody* body = World::ContactBody(*collider);
    GameObject* bodyObject = body ? body->gameObject() : nullptr;
    Ref<GameObject> bodyAlive(bodyObject);
    SendToObject(own, which, hook);
    // The hooks just sent may have destroyed the body's object, so its reference is tested again
    // here. Comparing with `own` keeps an object that holds both collider and body from being told
    // twice.
    if (bodyObject && bodyObject != own && bodyAlive) {
        SendToObject(bodyObject, which, hook);
    }
}

}  // namespace

void ContactTracker::Dispatch(btDispatcher& dispatcher,
                              const std::vector<Overlap>& triggerOverlaps) {
    Gather(dispatcher, triggerOverlaps);
    Compare();
    Send();
}

void ContactTracker::EndPairsOf(const Collider* collider) {
    const std::uint64_t id = collider->InstanceId();
    // The id can be on either side of a key. Erasing keeps the remaining pairs in order, which
    // Compare needs.
    std::erase_if(touching_, [id](const Touching& pair) {
        return pair.key.first == id || pair.key.second == id;
    });
}

void ContactTracker::Gather(btDispatcher& dispatcher, const std::vector<Overlap>& triggerOverlaps) {
    std::vector<PointNow>& points = pointsNow_;
    points.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* object0 = manifold->getBody0();
        const btCollisionObject* object1 = manifold->getBody1();
        if (!ProxyOf(object0) || !ProxyOf(object1)) {
            continue;
        }
        for (int j = 0; j < manifold->getNumContacts(); ++j) {
            const btManifoldPoint& point = manifold->getContactPoint(j);
            // Colliders are resolved per point rather than per manifold, because one manifold
            // between compound bodies can hold points of several collider pairs.
            Collider* c0 = ColliderOf(object0, point.m_index0);
            Collider* c1 = ColliderOf(object1, point.m_index1);
            if (!c0 || !c1 || c0 == c1) {
                continue;
            }
            // Triggers need a real overlap; solid shapes resting on each other hover around zero
            // distance, so they touch within the contact offset (else Enter would repeat).
            const bool trigger = c0->isTrigger() || c1->isTrigger();
            // At a distance of 0.005 a solid pair touches but a trigger pair does not; at exactly
            // 0.01 neither does.
            if (point.getDistance() >= (trigger ? 0.0f : kContactOffset)) {
                continue;
            }
            // Ordering by id gives a pair the same key whichever way round Bullet lists its
            // bodies: ids 9 and 4 always become {4, 9}. Everything signed below must follow the
            // swap.
            const bool swapped = c1->InstanceId() < c0->InstanceId();
            Collider* a = swapped ? c1 : c0;
            Collider* b = swapped ? c0 : c1;
            const Vec3 v0 = VelocityBeforeStep(object0);
            const Vec3 v1 = VelocityBeforeStep(object1);
            // Bullet's normal lies on body 1 and points toward body 0.
            const Vec3 normal = FromBt(point.m_normalWorldOnB) * (swapped ? -1.0f : 1.0f);
            // Bullet keeps a point on each surface; the midpoint serves both sides alike.
            const Vec3 at =
                FromBt((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * btScalar(0.5));
            // After the swap the normal points toward a and the velocity is that of b relative to
            // a. The list's size before the push becomes the point's order.
            points.push_back({PairKey{a->InstanceId(), b->InstanceId()}, a, b, trigger,
                              swapped ? v0 - v1 : v1 - v0,
                              ContactPoint{at, normal, point.getDistance(), a, b},
                              point.getAppliedImpulse(), points.size()});
        }
    }
    for (const Overlap& overlap : triggerOverlaps) {
        const bool swapped = overlap.b->InstanceId() < overlap.a->InstanceId();
        Collider* a = swapped ? overlap.b : overlap.a;
        Collider* b = swapped ? overlap.a : overlap.b;
        // Overlaps carry no contact data, hence the zeros. If the pair was also found in a
        // manifold, the shared key merges both into one group below.
        points.push_back({PairKey{a->InstanceId(), b->InstanceId()}, a, b, true, Vec3(0.0f),
                          ContactPoint{Vec3(0.0f), Vec3(0.0f), 0.0f, a, b}, 0.0f, points.size()});
    }
    // A pair's points keep the manifolds' order and its velocity is its first point's. (Not
    // stable_sort: that takes a heap buffer every step.)
    std::sort(points.begin(), points.end(), [](const PointNow& l, const PointNow& r) {
        // The order breaks ties between equal keys, so no two elements compare equal and the
        // result is fully determined.
        return l.key != r.key ? l.key < r.key : l.order < r.order;
    });
    pairsNow_.clear();
    contactsNow_.clear();
    for (const PointNow& point : points) {
        // Sorting put equal keys side by side, so comparing with the last group is enough. Keys K,
        // K, L give K the contacts from 0 with count 2, and L those from 2 with count 1.
        if (pairsNow_.empty() || pairsNow_.back().key != point.key) {
            pairsNow_.push_back({point.key, point.a, point.b, point.trigger, contactsNow_.size(), 0,
                                 Vec3(0.0f), point.relativeVelocity});
        }
        PairNow& pair = pairsNow_.back();
        contactsNow_.push_back(point.contact);
        ++pair.contactCount;
        // Normals point toward a, so the sum is the impulse on a: points of 3 and 2 along (0, 1,
        // 0) add up to (0, 5, 0).
        pair.impulse += point.contact.normal * point.impulse;
    }
}

// Walks the old and new pairs together in key order. With old keys 1, 3, 5 and new keys 3, 4, pair
// 1 lapses, 3 stays, 4 enters and 5 lapses in the closing loop.
void ContactTracker::Compare() {
    std::vector<ContactEvent>& events = events_;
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
            // The count starts at 0, so a pair is kept through five missed steps and exits on the
            // sixth. It gets no Stay meanwhile, and if it touches again in time it goes on without
            // a second Enter.
            touching.push_back({was.key, false, was.a, was.b, was.missedSteps + 1});
        } else {
            // A solid pair that lost a collider also lands here; it leaves the set, and Send drops
            // the event because one side is null.
            events.push_back({ContactEventKind::CollisionExit, was.a, was.b, 0});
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
        // A new pair gets Enter and then Stay in the same step.
        if (pair.trigger) {
            if (isNew) {
                events.push_back({ContactEventKind::TriggerEnter, pair.a, pair.b, index});
            }
            events.push_back({ContactEventKind::TriggerStay, pair.a, pair.b, index});
        } else {
            if (isNew) {
                events.push_back({ContactEventKind::CollisionEnter, pair.a, pair.b, index});
            }
            events.push_back({ContactEventKind::CollisionStay, pair.a, pair.b, index});
        }
        // Lapsing and current pairs are appended in merged key order, so the new set is sorted
        // without another sort. The zero restarts the grace count.
        touching.push_back({pair.key, pair.trigger, pair.a, pair.b, 0});
    }
    for (; previous != touching_.end(); ++previous) {
        lapse(*previous);
    }
    // Made current before any hook runs: colliders that hooks disable or destroy end their
    // pairs in the new set.
    touching_.swap(touching);
}

// Fills the one shared collision_ object, so the returned reference holds its values only until
// the next call.
const Collision& ContactTracker::Describe(const ContactEvent& event, int side, Collider* self,
                                          Collider* other) {
    Collision& collision = collision_;
    collision.collider = other;
    collision.rigidbody = World::ContactBody(*other);
    collision.relativeVelocity = Vec3(0.0f);
    collision.impulse = Vec3(0.0f);
    collision.contacts.clear();
    // An exit has no points: the pair touched in an earlier step.
    if (event.kind == ContactEventKind::CollisionExit) {
        return collision;
    }
    const PairNow& pair = pairsNow_[event.pair];
    // Stored values are as a sees them. For b all are negated: a normal of (0, 1, 0) becomes (0,
    // -1, 0), and the velocity becomes that of a relative to b.
    const float sign = side == 0 ? 1.0f : -1.0f;
    collision.relativeVelocity = pair.relativeVelocity * sign;
    collision.impulse = pair.impulse * sign;
    for (std::size_t i = 0; i < pair.contactCount; ++i) {
        const ContactPoint& point = contactsNow_[pair.firstContact + i];
        collision.contacts.push_back(
            {point.point, point.normal * sign, point.separation, self, other});
    }
    return collision;
}

void ContactTracker::Send() {
    for (const ContactEvent& event : events_) {
        for (int side = 0; side < 2; ++side) {
            // Read afresh for each side, since the first side's hooks may have destroyed either
            // collider.
            Collider* self = side == 0 ? event.a.get() : event.b.get();
            Collider* other = side == 0 ? event.b.get() : event.a.get();
            if (!self || !other) {
                // Leaves only the loop over sides; the next event is still sent.
                break;
            }
            switch (event.kind) {
                case ContactEventKind::TriggerEnter:
                    SendToSide(self, Component::kTriggerEnterHook,
                               [other](Component* c) { c->OnTriggerEnter(other); });
                    break;
                case ContactEventKind::TriggerStay:
                    SendToSide(self, Component::kTriggerStayHook,
                               [other](Component* c) { c->OnTriggerStay(other); });
                    break;
                case ContactEventKind::TriggerExit:
                    SendToSide(self, Component::kTriggerExitHook,
                               [other](Component* c) { c->OnTriggerExit(other); });
                    break;
                case ContactEventKind::CollisionEnter:
                    // The capture calls Describe once, before SendToSide starts, so the collider's
                    // object and its body's object receive the same collision.
                    SendToSide(self, Component::kCollisionEnterHook,
                               [&collision = Describe(event, side, self, other)](Component* c) {
                                   c->OnCollisionEnter(collision);
                               });
                    break;
                case ContactEventKind::CollisionStay:
                    SendToSide(self, Component::kCollisionStayHook,
                               [&collision = Describe(event, side, self, other)](Component* c) {
                                   c->OnCollisionStay(collision);
                               });
                    break;
                case ContactEventKind::CollisionExit:
                    SendToSide(self, Component::kCollisionExitHook,
                               [&collision = Describe(event, side, self, other)](Component* c) {
                                   c->OnCollisionExit(collision);
                               });
                    break;
            }
        }
    }
}

}  // namespace engine::physics_detail
