/*
 * Checks easing curves against one table of expected values. One test samples each curve at its
 * ends and at two inner points, the other feeds it progress outside 0 to 1. Both walk the same
 * table, so a new row is covered by both.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <string>

using engine::Ease;

namespace {

struct EaseCase {
    const char* name;
    Ease ease;
    float half;     // value at t = 0.5
    float quarter;  // value at t = 0.25, which tells the in-out halves apart
};

// Values worked out by hand from the Penner formulas (s = 1.70158, in-out back s * 1.525).
const EaseCase kCases[] = {
    {"Linear", Ease::Linear, 0.5f, 0.25f},
    {"InSine", Ease::InSine, 0.29289322f, 0.07612047f},
    {"OutSine", Ease::OutSine, 0.70710678f, 0.38268343f},
    {"InOutSine", Ease::InOutSine, 0.5f, 0.14644661f},
    {"InQuad", Ease::InQuad, 0.25f, 0.0625f},
    {"OutQuad", Ease::OutQuad, 0.75f, 0.4375f},
    {"InOutQuad", Ease::InOutQuad, 0.5f, 0.125f},
    {"InCubic", Ease::InCubic, 0.125f, 0.015625f},
    {"OutCubic", Ease::OutCubic, 0.875f, 0.578125f},
    {"InOutCubic", Ease::InOutCubic, 0.5f, 0.0625f},
    {"InExpo", Ease::InExpo, 0.03125f, 0.00552427f},
    {"OutExpo", Ease::OutExpo, 0.96875f, 0.82322330f},
    {"InOutExpo", Ease::InOutExpo, 0.5f, 0.015625f},
    {"InBack", Ease::InBack, -0.0876975f, -0.0641365f},
    {"OutBack", Ease::OutBack, 1.0876975f, 0.8174097f},
    {"InOutBack", Ease::InOutBack, 0.5f, -0.0996818f},
};

TEST(EaseTest, CurvesMatchTheStandardFormulas) {
    for (const EaseCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // The ends are compared exactly: the bare InExpo formula, 2^(10(t-1)), would give about
        // 0.00098 at 0 and fail here.
        EXPECT_EQ(engine::EaseValue(c.ease, 0.0f), 0.0f);
        EXPECT_EQ(engine::EaseValue(c.ease, 1.0f), 1.0f);
        EXPECT_NEAR(engine::EaseValue(c.ease, 0.5f), c.half, 1e-5f);
        EXPECT_NEAR(engine::EaseValue(c.ease, 0.25f), c.quarter, 1e-5f);
    }
}

TEST(EaseTest, ProgressOutsideTheUnitRangeIsClamped) {
    for (const EaseCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // The limit is on the progress, not on the result: the back curves still leave 0 to 1 in
        // between, as InBack does with -0.0877 at half time.
        EXPECT_EQ(engine::EaseValue(c.ease, -0.5f), 0.0f);
        EXPECT_EQ(engine::EaseValue(c.ease, 2.0f), 1.0f);
    }
}

}  // namespace
