#pragma once

#include "engine/math/Math.h"

#include <algorithm>

namespace engine {

// An axis-aligned box given by its center and half size (extents); used for mesh bounds and the
// world bounds of colliders. An empty box (zero extents) still contains its center.
struct Bounds {
    Vec3 center{0.0f};
    Vec3 extents{0.0f};

    Bounds() = default;
    // From a center and a full size, as the constructor of the engine's boxes takes them.
    Bounds(const Vec3& center, const Vec3& size) : center(center), extents(size * 0.5f) {}
    static Bounds FromMinMax(const Vec3& min, const Vec3& max) {
        return Bounds((min + max) * 0.5f, max - min);
    }

    Vec3 size() const { return extents * 2.0f; }
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }

    // Grows the box to contain the point or the other box.
    void Encapsulate(const Vec3& point) {
        *this = FromMinMax(glm::min(min(), point), glm::max(max(), point));
    }
    void Encapsulate(const Bounds& other) {
        *this = FromMinMax(glm::min(min(), other.min()), glm::max(max(), other.max()));
    }

    // Points on the surface count as inside.
    bool Contains(const Vec3& point) const {
        const Vec3 lo = min();
        const Vec3 hi = max();
        return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y &&
               point.z >= lo.z && point.z <= hi.z;
    }
};

}  // namespace engine
