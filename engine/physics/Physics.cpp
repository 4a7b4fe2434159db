/*
 * Static entry points for layers, gravity and ray casts, nearly all of which read or change the
 * current physics world. Layer names and the layer collision table live in that world, so they
 * belong to it rather than to the process. Layer numbers from callers are checked before they
 * index a table or shift a bit.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/BulletHeap.h"
#include "engine/physics/detail/World.h"

namespace engine {
namespace {

// Looked up on each call rather than cached, so calls follow a change of the current world.
physics_detail::World& World() {
    return PhysicsWorld::Current().detail();
}

bool ValidLayer(int layer) {
    return layer >= 0 && layer < Physics::kLayerCount;
}

}  // namespace

// Names that match no layer are skipped without a warning. Names on layers 3 and 5 give 8 + 32 =
// 40, and a repeated name changes nothing.
int LayerMask::GetMask(const std::vector<std::string_view>& names) {
    int mask = 0;
    for (std::string_view name : names) {
        const int layer = Physics::NameToLayer(name);
        if (layer >= 0) {
            mask |= 1 << layer;
        }
    }
    return mask;
}

int Physics::NameToLayer(std::string_view name) {
    // An empty name would otherwise match the first layer that has no name.
    if (name.empty()) {
        return -1;
    }
    const auto& names = World().layerNames;
    // The match is exact, case included, and the lowest layer wins if two share a name.
    for (int layer = 0; layer < kLayerCount; ++layer) {
        if (names[static_cast<std::size_t>(layer)] == name) {
            return layer;
        }
    }
    return -1;
}

// An invalid layer gives an empty string, the same answer as for an unnamed one.
std::string Physics::LayerToName(int layer) {
    return ValidLayer(layer) ? World().layerNames[static_cast<std::size_t>(layer)] : std::string();
}

void Physics::SetLayerName(int layer, std::string name) {
    if (!ValidLayer(layer)) {
        Log::Warning(Log::Compose("Physics: layer {0} is outside 0..31", layer));
        return;
    }
    World().layerNames[static_cast<std::size_t>(layer)] = std::move(name);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (!ValidLayer(a) || !ValidLayer(b)) {
        Log::Warning(Log::Compose("Physics: layers {0} and {1} must be within 0..31", a, b));
        return;
    }
    auto& collides = World().layerCollides;
    const auto ua = static_cast<std::size_t>(a);
    const auto ub = static_cast<std::size_t>(b);
    // Both rows change together to keep the table symmetric: for layers 3 and 5, row 3 changes bit
    // 5 and row 5 changes bit 3. Equal layers touch a single bit.
    if (ignore) {
        collides[ua] &= ~(1u << b);
        collides[ub] &= ~(1u << a);
        World().RefilterPairs();
    } else {
        collides[ua] |= 1u << b;
        collides[ub] |= 1u << a;
    }
}

// An invalid layer counts as not ignored, so false does not prove that the two layers exist.
bool Physics::GetIgnoreLayerCollision(int a, int b) {
    return ValidLayer(a) && ValidLayer(b) && !World().LayersCollide(a, b);
}

Vec3 Physics::gravity() {
    return World().gravity();
}
void Physics::SetGravity(const Vec3& gravity) {
    World().SetGravity(gravity);
}
bool Physics::queriesHitTriggers() {
    return World().queriesHitTriggers;
}
void Physics::SetQueriesHitTriggers(bool hit) {
    World().queriesHitTriggers = hit;
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask) {
    return World().Raycast(origin, direction, hit, maxDistance, layerMask);
}

std::uint64_t Physics::raycastCount() {
    return World().raycastCount;
}

std::vector<RaycastHit> Physics::RaycastAll(const Vec3& origin, const Vec3& direction,
                                            float maxDistance, int layerMask) {
    return World().RaycastAll(origin, direction, maxDistance, layerMask);
}

// Unlike the calls above, this does not go through the current world.
std::uint64_t Physics::heapAllocations() {
    return physics_detail::BulletHeapAllocations();
}

}  // namespace engine
