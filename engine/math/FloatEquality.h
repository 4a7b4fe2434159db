#pragma once

#include "engine/math/Math.h"

namespace engine::Utils {

// a within math::kEpsilon (the smallest positive float) of b: exact equality but for values
// that close to each other near zero. Not a tolerance for computed results.
inline bool IsEqual(float a, float b) {
    return a <= b + math::kEpsilon && a >= b - math::kEpsilon;
}

}  // namespace engine::Utils
