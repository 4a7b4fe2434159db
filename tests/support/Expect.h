#pragma once

#include "engine/math/Math.h"

#include <gtest/gtest.h>

namespace testing_support {

// Component-wise closeness of two vectors, reporting each axis that is off.
inline void ExpectNear(const engine::Vec3& actual, const engine::Vec3& expected,
                       float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace testing_support
