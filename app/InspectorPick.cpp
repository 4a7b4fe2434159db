/*
 * Finds the object under a screen point by casting one ray against two kinds of shape. PickAt
 * takes the nearest physics hit first, then walks the active scene's transforms and lets renderer
 * bounds replace it when they are entered sooner. The running best is shared through Nearest.
 * Distances from RayEntry are in lengths of the ray's direction, so comparing them with the
 * physics hit needs a unit direction.
 */
#include "app/InspectorPick.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/math/Bounds.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <limits>

namespace app {
namespace {

struct Nearest {
    engine::GameObject* object = nullptr;
    float distance = std::numeric_limits<float>::infinity();
};

void OfferRenderers(const engine::Transform& transform, const engine::Ray& ray, Nearest& nearest) {
    engine::GameObject* object = transform.gameObject();
    // An object inactive in the hierarchy has no active descendants, so the whole branch can be
    // dropped here.
    if (!object->activeInHierarchy()) {
        return;
    }
    for (const engine::Renderer* renderer : object->GetComponents<engine::Renderer>()) {
        if (!renderer->enabled()) {
            continue;
        }
        const float entry = RayEntry(ray, renderer->bounds());
        // Above zero rules out both a miss (-1) and a ray starting inside the box (0). The strict
        // comparison keeps the earlier find on a tie, so a collider wins over bounds at the same
        // distance.
        if (entry > 0.0f && entry < nearest.distance) {
            nearest = {object, entry};
        }
    }
    for (const engine::Transform* child : transform.children()) {
        OfferRenderers(*child, ray, nearest);
    }
}

}  // namespace

// Narrows the stretch [near, far] of the ray by each axis's pair of planes. From z = 0 along +z, a
// box from z = 5 to 7 leaves [5, 7] and returns 5. For a box behind, far turns negative and drops
// below near, which is a miss.
float RayEntry(const engine::Ray& ray, const engine::Bounds& bounds) {
    float near = 0.0f;
    float far = std::numeric_limits<float>::infinity();
    const engine::Vec3 low = bounds.min();
    const engine::Vec3 high = bounds.max();
    for (int axis = 0; axis < 3; ++axis) {
        const float origin = ray.origin[axis];
        const float direction = ray.direction[axis];
        // A ray parallel to the planes never crosses them, and dividing could give 0/0 for an
        // origin lying on one.
        if (direction == 0.0f) {
            if (origin < low[axis] || origin > high[axis]) {
                return -1.0f;
            }
            continue;
        }
        float t0 = (low[axis] - origin) / direction;
        float t1 = (high[axis] - origin) / direction;
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        near = std::max(near, t0);
        far = std::min(far, t1);
        if (near > far) {
            return -1.0f;
        }
    }
    return near;
}

engine::GameObject* PickAt(const engine::Camera& camera, engine::Vec2 screenPoint) {
    const engine::Ray ray = camera.ScreenPointToRay(engine::Vec3(screenPoint, 0.0f));
    Nearest nearest;
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(ray.origin, ray.direction, hit, engine::Physics::kInfinity,
                                 engine::Physics::kAllLayers)) {
        nearest = {hit.collider->gameObject(), hit.distance};
    }
    if (engine::Runtime* runtime = engine::Runtime::TryCurrent()) {
        for (const engine::Transform* root : runtime->ActiveScene().roots()) {
            OfferRenderers(*root, ray, nearest);
        }
    }
    return nearest.object;
}

}  // namespace app
