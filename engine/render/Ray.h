#pragma once

#include "engine/math/Math.h"

namespace engine {

// A half line from `origin` along the unit vector `direction`.
struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};

    Ray() = default;
    // The direction is normalized (a zero direction stays zero).
    Ray(const Vec3& origin, const Vec3& direction)
        : origin(origin), direction(math::NormalizedOrZero(direction)) {}
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
