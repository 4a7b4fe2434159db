/*
 * Checks a point-in-polygon test and a float comparison, each with a table of cases run in one
 * loop. The polygon cases pin down which edges belong to the shape, the float cases how far apart
 * two values may lie and still be equal.
 */
#include "engine/math/FloatEquality.h"
#include "engine/math/Poly.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using engine::Vec2;

namespace {

TEST(PolyTest, EvenOddTestWithHalfOpenEdges) {
    const std::vector<Vec2> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // A U open at the top: its notch is outside.
    const std::vector<Vec2> cup{{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
    struct Case {
        const char* name;
        const std::vector<Vec2>* polygon;
        Vec2 point;
        bool inside;
    };
    // Bottom and left edges count as inside, top and right edges as outside, so squares laid side
    // by side claim a point on their shared edge once, not twice.
    const Case cases[] = {
        {"centre", &square, {0.5f, 0.5f}, true},
        {"on the bottom edge", &square, {0.5f, 0.0f}, true},
        {"on the top edge", &square, {0.5f, 1.0f}, false},
        {"on the left edge", &square, {0.0f, 0.5f}, true},
        {"on the right edge", &square, {1.0f, 0.5f}, false},
        {"left of it", &square, {-0.5f, 0.5f}, false},
        {"above it", &square, {0.5f, 1.5f}, false},
        {"in the cup's wall", &cup, {0.5f, 2.0f}, true},
        {"in the cup's notch", &cup, {1.5f, 2.0f}, false},
        {"in the cup's base", &cup, {1.5f, 0.5f}, true},
        // Level with the notch's floor, a horizontal edge: it must not count as a crossing.
        {"level with the notch floor", &cup, {2.5f, 1.0f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::Poly::ContainsPoint(*c.polygon, c.point), c.inside);
    }
    // With no vertices there are no edges to cross, so nothing is inside.
    EXPECT_FALSE(engine::Poly::ContainsPoint({}, {0.0f, 0.0f}));
}

TEST(FloatEqualityTest, EqualOnlyWithinTheSmallestPositiveFloat) {
    const float tiny = std::numeric_limits<float>::denorm_min();
    struct Case {
        float a, b;
        bool equal;
    };
    // Around 1 neighbouring floats lie about 1.2e-7 apart, far more than the tolerance, so there
    // the comparison amounts to exact equality.
    const Case cases[] = {
        {1.0f, 1.0f, true},
        {0.0f, tiny, true},
        {-tiny, 0.0f, true},
        {0.0f, 2.0f * tiny, false},
        {1.0f, std::nextafter(1.0f, 2.0f), false},
        {-3.5f, 3.5f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::Utils::IsEqual(c.a, c.b), c.equal) << c.a << " vs " << c.b;
    }
}

}  // namespace
