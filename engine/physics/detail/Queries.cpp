/*
 * Answers ray casts and gathers the obstacles around a moving controller. Both look in two places,
 * as controller capsules live in controllerGrid_ and the other objects in Bullet's broadphase. A
 * ray cast syncs the world, then sends one callback through both, with hits held as fractions of
 * the ray. Gathering turns shapes into plain triangles, boxes and capsules: statics come from a
 * cached tile checked against staticEpoch_, while bodies and other controllers are read anew on
 * each call. candidates_ is scratch space that the next tree search overwrites.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/World.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>

namespace engine::physics_detail {
namespace {

// Rays end this far out when no maximum distance is given.
constexpr float kFarDistance = 1e5f;

// Works in one of two modes: the nearest hit, which shortens the ray as hits come in, or the
// nearest hit of each collider, which keeps the ray at full length.
class RayCallback : public btCollisionWorld::RayResultCallback {
public:
    struct Found {
        Collider* collider;
        float fraction;
        btVector3 normal;
    };

    RayCallback(const World& world, int layerMask, bool all)
        : world_(world), layerMask_(layerMask), all_(all) {
        // Triangles seen from behind are skipped, so a ray that starts behind a mesh surface
        // passes out through it.
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }

    // Coarse filter per object, ahead of the shape test. It replaces Bullet's own group and mask
    // check.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* owner = static_cast<const Proxy*>(object->getUserPointer());
        if (!owner) {
            return false;
        }
        // A body's children may sit on different layers: they are checked one by one.
        return owner->kind == ProxyKind::Body ||
               Accept(static_cast<const ColliderState*>(owner)->collider);
    }

    // The returned fraction is the limit Bullet uses for the rest of the ray, so each return below
    // decides how far the search still reaches.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool normalInWorldSpace) override {
        // For a compound, Bullet puts the child index in m_triangleIndex. For a lone collider's
        // mesh it is a real triangle index, which ColliderOf ignores.
        const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        Collider* collider = ColliderOf(result.m_collisionObject, child);
        if (!Accept(collider)) {
            // A refused hit leaves the limit as it was, so the ray goes on to what lies behind it.
            return m_closestHitFraction;
        }
        const btVector3 normal = normalInWorldSpace
                                     ? result.m_hitNormalLocal
                                     : result.m_collisionObject->getWorldTransform().getBasis() *
                                           result.m_hitNormalLocal;
        if (all_) {
            // A mesh can report several triangles. Hits at 0.6 and then 0.4 on one collider leave
            // a single entry at 0.4.
            auto it = std::find_if(found.begin(), found.end(),
                                   [collider](const Found& f) { return f.collider == collider; });
            if (it == found.end()) {
                found.push_back({collider, result.m_hitFraction, normal});
            } else if (result.m_hitFraction < it->fraction) {
                *it = {collider, result.m_hitFraction, normal};
            }
            m_collisionObject = result.m_collisionObject;
            // Still the full length, so that colliders behind this one are reported too.
            return m_closestHitFraction;
        }
        if (!nearest.collider || result.m_hitFraction < nearest.fraction) {
            nearest = {collider, result.m_hitFraction, normal};
        }
        // Bullet prunes boxes and triangles beyond this fraction, and the controllers tested
        // afterwards start from it as well.
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        return result.m_hitFraction;
    }

    // The controllers' capsules, which are not in Bullet's broadphase, from the grid.
    void TestControllers(ControllerGrid& grid, const btVector3& from, const btVector3& to) {
        // A ray has no orientation: rayTestSingle wants transforms, but just their origins matter
        // here.
        const btTransform fromPose(btQuaternion::getIdentity(), from);
        const btTransform toPose(btQuaternion::getIdentity(), to);
        grid.QueryRay(FromBt(from), FromBt(to), [&](const ControllerGrid::Capsule& capsule) {
            // rayTestSingle does not ask needsCollision, so unwanted capsules are turned away
            // here, before their object is placed.
            if (Accept(capsule.collider)) {
                btCollisionObject* object = &PlacedCapsule(capsule);
                btCollisionWorld::rayTestSingle(fromPose, toPose, object,
                                                object->getCollisionShape(),
                                                object->getWorldTransform(), *this);
            }
        });
    }

    // Fraction 1 is the end of the ray; a null collider means that nothing was hit.
    Found nearest{nullptr, 1.0f, btVector3(0, 0, 0)};  // for the nearest hit, without allocating
    std::vector<Found> found;

private:
    // The mask has one bit per layer: mask 8 accepts layer 3, since (8 >> 3) & 1 is 1. Triggers
    // also need the world's queriesHitTriggers.
    bool Accept(const Collider* collider) const {
        return collider && ((layerMask_ >> LayerOf(*collider)) & 1) &&
               (world_.queriesHitTriggers || !collider->isTrigger());
    }

    const World& world_;
    int layerMask_;
    bool all_;
};

// Keeps the objects of one kind whose boxes overlap the query: tree leaves are fattened.
struct TreeCollector : btDbvt::ICollide {
    btVector3 lo;
    btVector3 hi;
    ProxyKind kind = ProxyKind::Static;
    std::vector<const btCollisionObject*>* objects = nullptr;
    void Process(const btDbvtNode* leaf) override {
        const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const Proxy* owner = ProxyOf(object);
        // Objects without a record are passed over, so callers may cast each result to the record
        // type of the kind they asked for.
        if (owner && owner->kind == kind &&
            TestAabbAgainstAabb2(proxy->m_aabbMin, proxy->m_aabbMax, lo, hi)) {
            objects->push_back(object);
        }
    }
};

// Corners arrive in the mesh's frame with its scale applied. Their order is kept, because the
// obstacle's normal comes from the winding.
struct TriangleCollector : btTriangleCallback {
    btTransform pose;
    Obstacles* out;
    int owner;
    void processTriangle(btVector3* triangle, int, int) override {
        out->AddTriangle(FromBt(pose * triangle[0]), FromBt(pose * triangle[1]),
                         FromBt(pose * triangle[2]), owner);
    }
};

Vec3 Column(const btMatrix3x3& basis, int i) {
    return FromBt(basis.getColumn(i));
}

// Adds one shape in world space under the given owner. The box lo..hi just limits which mesh
// triangles are read; the other shapes are added whole, and types not listed add nothing.
void AddShape(const btCollisionShape* shape, const btTransform& pose, int owner,
              const btVector3& lo, const btVector3& hi, Obstacles& out) {
    const Vec3 center = FromBt(pose.getOrigin());
    const btMatrix3x3& basis = pose.getBasis();
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            // Bullet stores a box's extents less the collision margin: a half extent of 0.5 with
            // margin 0.04 is kept as 0.46, and this call adds the margin back.
            const btVector3 half =
                static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            out.AddBox(center, Mat3(Column(basis, 0), Column(basis, 1), Column(basis, 2)),
                       FromBt(half), owner);
            break;
        }
        case SPHERE_SHAPE_PROXYTYPE:
            // A sphere is a capsule whose two ends coincide.
            out.AddCapsule(center, center, static_cast<const btSphereShape*>(shape)->getRadius(),
                           owner);
            break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto* capsule = static_cast<const btCapsuleShape*>(shape);
            // getHalfHeight leaves out the round caps, so center - axis and center + axis are the
            // centers of the end spheres.
            const Vec3 axis = Column(basis, capsule->getUpAxis()) * capsule->getHalfHeight();
            out.AddCapsule(center - axis, center + axis, capsule->getRadius(), owner);
            break;
        }
        case SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE: {
            // The query box in the mesh's frame; the scaled shape scales the triangles itself.
            const btTransform inverse = pose.inverse();
            const btVector3 middle = inverse * ((lo + hi) * btScalar(0.5));
            // The absolute basis gives a box that encloses the turned one: half extents (1,1,1)
            // turned 45 degrees about y become about (1.41, 1, 1.41). It may take in extra
            // triangles but loses none.
            const btVector3 extent = inverse.getBasis().absolute() * ((hi - lo) * btScalar(0.5));
            TriangleCollector collector;
            collector.pose = pose;
            collector.out = &out;
            collector.owner = owner;
            static_cast<const btScaledBvhTriangleMeshShape*>(shape)->processAllTriangles(
                &collector, middle - extent, middle + extent);
            break;
        }
        default:
            break;
    }
}

}  // namespace

// Finds the nearest accepted hit. `hit` is written only when the result is true.
bool World::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                    int layerMask) {
    ++raycastCount;
    const Vec3 unit = math::NormalizedOrZero(direction);
    // Written as a negation so that a NaN distance is refused along with zero and negative ones.
    if (unit == Vec3(0.0f) || !(maxDistance > 0.0f)) {
        return false;
    }
    // Brings changed transforms into the world first, or the ray would meet colliders at their old
    // poses.
    Sync();
    // Capped so that an infinite maxDistance still gives a finite end point.
    const float length = std::min(maxDistance, kFarDistance);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + unit * length);
    RayCallback callback(*this, layerMask, false);
    dynamics_->rayTest(from, to, callback);
    // Goes through the same callback, so a controller replaces the hit found so far only if it is
    // nearer.
    callback.TestControllers(controllerGrid_, from, to);
    if (!callback.nearest.collider) {
        return false;
    }
    const auto& found = callback.nearest;
    hit.collider = found.collider;
    // The direction is unit length, so a fraction of 0.25 on a ray of 40 is a distance of 10.
    hit.distance = found.fraction * length;
    hit.point = origin + unit * hit.distance;
    hit.normal = math::NormalizedOrZero(FromBt(found.normal));
    return true;
}

// Gives one hit per collider, nearest first; the list is empty when the direction or distance is
// refused.
std::vector<RaycastHit> World::RaycastAll(const Vec3& origin, const Vec3& direction,
                                          float maxDistance, int layerMask) {
    ++raycastCount;
    std::vector<RaycastHit> hits;
    const Vec3 unit = math::NormalizedOrZero(direction);
    if (unit == Vec3(0.0f) || !(maxDistance > 0.0f)) {
        return hits;
    }
    Sync();
    const float length = std::min(maxDistance, kFarDistance);
    RayCallback callback(*this, layerMask, true);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + unit * length);
    dynamics_->rayTest(from, to, callback);
    callback.TestControllers(controllerGrid_, from, to);
    for (const auto& found : callback.found) {
        RaycastHit hit;
        hit.collider = found.collider;
        hit.distance = found.fraction * length;
        hit.point = origin + unit * hit.distance;
        hit.normal = math::NormalizedOrZero(FromBt(found.normal));
        hits.push_back(hit);
    }
    // Hits were stored in the order the trees and the grid visited them. Equal distances end up in
    // no particular order.
    std::sort(hits.begin(), hits.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

// Leaves the matching objects in candidates_, so a caller has to finish with them before it
// collects another kind.
void World::CollectFromTree(const btVector3& lo, const btVector3& hi, ProxyKind kind) {
    candidates_.clear();
    TreeCollector collector;
    collector.lo = lo;
    collector.hi = hi;
    collector.kind = kind;
    collector.objects = &candidates_;
    const btDbvtVolume bounds = btDbvtVolume::FromMM(lo, hi);
    // Bullet's broadphase has two trees, for proxies that moved lately and for those at rest. An
    // object can be in either, so both are searched.
    for (const btDbvt& tree : broadphase_->m_sets) {
        // treeStack_ is reused between searches, which spares an allocation for each.
        tree.collideTVNoStackAlloc(tree.m_root, bounds, treeStack_, collector);
    }
}

// Callers may pass the cache's own lo and hi, as GatherObstacles does: Clear works on the
// obstacles alone, and the box is then assigned to itself.
void World::GatherStatics(const Vec3& lo, const Vec3& hi, StaticCache& cache) {
    Obstacles& out = cache.obstacles;
    out.Clear();
    cache.lo = lo;
    cache.hi = hi;
    // Marks the changes already included, so StillValid looks just at later ones.
    cache.epoch = staticEpoch_;
    const btVector3 btLo = ToBt(lo);
    const btVector3 btHi = ToBt(hi);
    CollectFromTree(btLo, btHi, ProxyKind::Static);
    for (const btCollisionObject* object : candidates_) {
        const auto* state = static_cast<const ColliderState*>(ProxyOf(object));
        const int owner = out.AddOwner(state->collider, nullptr);
        AddShape(object->getCollisionShape(), object->getWorldTransform(), owner, btLo, btHi, out);
    }
}

// Checks the static changes made since the cache was gathered and regards it as stale if one of
// them touches its box.
bool World::StillValid(StaticCache& cache) const {
    // Ring slots are reused every kStaticChangeRing epochs, so a cache this far behind is gathered
    // again instead of being compared.
    if (staticEpoch_ - cache.epoch >= kStaticChangeRing) {
        return false;
    }
    const btVector3 lo = ToBt(cache.lo);
    const btVector3 hi = ToBt(cache.hi);
    // A cache at epoch 7 in a world at epoch 10 is checked against changes 8, 9 and 10.
    for (std::uint64_t epoch = cache.epoch + 1; epoch <= staticEpoch_; ++epoch) {
        const StaticChange& change = staticChanges_[epoch % kStaticChangeRing];
        if (TestAabbAgainstAabb2(change.lo, change.hi, lo, hi)) {
            return false;
        }
    }
    // The changes were all elsewhere. Moving the epoch on saves testing them again and keeps the
    // cache within the ring's reach.
    cache.epoch = staticEpoch_;
    return true;
}

// Fills `out` with the obstacles near [lo, hi] whose layers collide with the controller's. A
// controller without a record gets an empty set.
void World::GatherObstacles(const CharacterController& controller, const Vec3& lo, const Vec3& hi,
                            Obstacles& out) {
    out.Clear();
    ColliderState* self = controller.state_;
    if (!self) {
        return;
    }
    const int layer = LayerOf(controller);
    StaticCache& cache = staticTiles_.Find(lo, hi, Time::frameCount());
    // Epoch 0 is tested first, because an ungathered cache has nothing to compare.
    if (cache.epoch == 0 || !StillValid(cache)) {
        // Gathers for the tile's box, not the move's, so that later moves inside the tile can
        // reuse it.
        GatherStatics(cache.lo, cache.hi, cache);
        staticTiles_.Gathered(cache);
    }
    // Layers are read on every move, so the cache holds statics of every layer.
    allowedOwners_.clear();
    // One entry per owner in the cache's order, as AppendOverlapping looks them up by owner index.
    for (const ObstacleOwner& owner : cache.obstacles.owners) {
        allowedOwners_.push_back(LayersCollide(layer, LayerOf(*owner.collider)) ? 1 : 0);
    }
    out.AppendOverlapping(cache.obstacles, lo, hi, allowedOwners_);

    if (!bodies_.empty()) {
        const btVector3 btLo = ToBt(lo);
        const btVector3 btHi = ToBt(hi);
        // Overwrites candidates_; the statics have been copied into the cache by now.
        CollectFromTree(btLo, btHi, ProxyKind::Body);
        for (const btCollisionObject* object : candidates_) {
            const auto* body = static_cast<const BodyState*>(ProxyOf(object));
            // The rigidbody's layer decides for the whole compound, unlike ray casts, which check
            // each child's own layer.
            if (!LayersCollide(layer, body->rigidbody->gameObject()->layer())) {
                continue;
            }
            const int count = body->compound->getNumChildShapes();
            for (int i = 0; i < count; ++i) {
                // Each child is its own owner, so a touch names the collider that was met as well
                // as the rigidbody.
                const int owner = out.AddOwner(
                    body->children[static_cast<std::size_t>(i)]->collider, body->rigidbody);
                AddShape(body->compound->getChildShape(i),
                         object->getWorldTransform() * body->compound->getChildTransform(i), owner,
                         btLo, btHi, out);
            }
        }
    }

    // From the grid's record, as of each controller's last placement.
    controllerGrid_.Query(lo, hi, [&](const ControllerGrid::Capsule& other) {
        // The grid holds this controller too, and its own capsule would otherwise block every
        // move.
        if (other.state == self || !LayersCollide(layer, other.layer)) {
            return;
        }
        const int owner = out.AddOwner(other.collider, nullptr);
        // Controller capsules stand upright, so the segment runs along y.
        const Vec3 half(0.0f, other.halfSegment, 0.0f);
        out.AddCapsule(other.center - half, other.center + half, other.radius, owner);
    });
}

}  // namespace engine::physics_detail
