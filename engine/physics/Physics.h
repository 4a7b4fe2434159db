#pragma once

#include "engine/math/Math.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Collider;
class Rigidbody;
class Transform;

// One hit of a ray cast. The collider pointer is valid until the next physics step or until
// the collider goes away, whichever comes first; keep a Ref<Collider> to hold on to it.
struct RaycastHit {
    Vec3 point{0.0f};
    // Surface normal at the hit, facing the ray's origin side.
    Vec3 normal{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;

    Transform* transform() const;
    // The rigidbody the hit collider belongs to (its own or a parent's), or none.
    Rigidbody* rigidbody() const;
};

// Bit sets of layers: bit n stands for layer n.
class LayerMask {
public:
    // The mask of the named layers; unknown names add nothing.
    template <class... Names>
    static int GetMask(const Names&... names) {
        return GetMask(std::vector<std::string_view>{std::string_view(names)...});
    }
    static int GetMask(const std::vector<std::string_view>& names);
};

// Settings and queries of the physics world of the current runtime: the 32 named layers and the
// matrix of which layers collide, gravity, whether queries hit triggers, and ray casts.
//
// Settings belong to the runtime, so each runtime (each test) starts from the defaults: layer 0
// "Default", layer 2 "Ignore Raycast", the others unnamed until a stage names them, every pair of
// layers colliding, gravity (0, -9.81, 0), queries hitting triggers. A collider's layer is its
// object's, read when pairs form and at every query.
//
// Queries see the world as game code left it: transforms written since the last physics step
// are applied before the query (moving static colliders, triggers and controllers; rigidbodies
// are teleported). Checking costs nothing when no transform changed since the last look and
// one pass over the colliders that follow their transforms otherwise.
class Physics {
public:
    static constexpr int kLayerCount = 32;
    static constexpr int kDefaultLayer = 0;
    static constexpr int kIgnoreRaycastLayer = 2;
    static constexpr int kAllLayers = ~0;
    static constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // -1 for a name no layer has.
    static int NameToLayer(std::string_view name);
    // Empty for an unnamed layer or one outside 0..31.
    static std::string LayerToName(int layer);
    // Names a layer (stages name their own, e.g. "Road"); an empty name clears it.
    static void SetLayerName(int layer, std::string name);

    // Colliders on layers a and b then neither touch, nor report contacts, nor block controllers;
    // pairs already touching end at once. Allowing a pair again takes effect when one of the two
    // next moves.
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);

    static Vec3 gravity();
    static void SetGravity(const Vec3& gravity);

    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);

    // The nearest collider along the ray within maxDistance on a layer of layerMask. A zero
    // direction hits nothing; mesh colliders are hit on their front faces only.
    static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                        float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers);
    // Every collider along the ray (its nearest hit each), nearest first.
    static std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                              float maxDistance = kInfinity,
                                              int layerMask = kDefaultRaycastLayers);
    // Ray casts run in this runtime so far (Raycast and RaycastAll, including those that hit
    // nothing), for tests that hold code to a budget of queries.
    static std::uint64_t raycastCount();
    // Blocks the physics library took from the heap since the program started: it keeps the
    // blocks it frees for its next requests, so a steady frame adds none. For allocation tests,
    // beside a count of operator new.
    static std::uint64_t heapAllocations();
};

}  // namespace engine
