/*
 * Checks four closest-point helpers in two ways: against tables of pairs worked out by hand, and
 * against brute-force sampling of random shapes. In the tables, each helper that returns a pair
 * goes through ExpectPair, which ties the squared distance to the points, and then through
 * DistanceToSegment, OnTriangle or InBox, which show that the points lie on their shapes. The
 * random tests use the same membership checks and then require that no sampled pair is closer than
 * the returned one. Together these pin the minimum from both sides without a second exact solver.
 */
#include "engine/physics/detail/ClosestPoints.h"

#include "support/Expect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>

namespace {

using engine::Vec3;
using engine::physics_detail::ClosestPointOnTriangle;
using engine::physics_detail::ClosestSegmentBox;
using engine::physics_detail::ClosestSegmentSegment;
using engine::physics_detail::ClosestSegmentTriangle;
using testing_support::ExpectNear;

// Absolute tolerance for the known cases. It is ten times smaller than the 1e-4 distance in the
// sub-millimetre case, so that row still tells a right answer from a wrong one.
constexpr float kTolerance = 1e-5f;
// How far a returned point may lie off its primitive, and how much closer a sampled pair may be
// than the returned one, in the random checks (float rounding over a few units).
constexpr float kSlack = 1e-4f;

// Checks written independently of the helpers, so that a shared mistake does not hide.
float DistanceToSegment(const Vec3& x, const Vec3& p0, const Vec3& p1) {
    const Vec3 d = p1 - p0;
    const float dd = glm::dot(d, d);
    // A zero-length segment has dd = 0, and the test keeps that from dividing by zero by measuring
    // from p0. Otherwise the clamp holds the foot on the segment: for x = (2, 1, 0) and the
    // segment (0, 0, 0) to (1, 0, 0), t = 2 becomes 1 and the distance is sqrt(2).
    const float t = dd > 0.0f ? std::clamp(glm::dot(x - p0, d) / dd, 0.0f, 1.0f) : 0.0f;
    return glm::length(x - (p0 + d * t));
}

// Whether x lies on triangle abc: in its plane and with barycentric weights of at least 0.
bool OnTriangle(const Vec3& x, const Vec3& a, const Vec3& b, const Vec3& c, float slack) {
    // The cross product's length is twice the triangle's area, so the corners must not lie on one
    // line. If they did, the division below would be 0 / 0 and the NaN weights would make the
    // answer false.
    const Vec3 normal = glm::cross(b - a, c - a);
    const float area2 = glm::length(normal);
    const Vec3 n = normal / area2;
    // n has unit length, so this dot product is the signed distance from the plane and can be
    // compared with slack directly.
    if (std::abs(glm::dot(x - a, n)) > slack) {
        return false;
    }
    // Signed areas of the sub-triangles opposite each corner, over the whole (in length units).
    const float wa = glm::dot(glm::cross(c - b, x - b), n) / area2;
    // The corners are taken in cyclic order so that all three weights are positive inside. For kA,
    // kB, kC and x = (1, 1, 0), area2 is 16 and the products are 8, 4 and 4, which gives the
    // weights 0.5, 0.25 and 0.25.
    const float wb = glm::dot(glm::cross(a - c, x - c), n) / area2;
    const float wc = glm::dot(glm::cross(b - a, x - a), n) / area2;
    const float longest = std::max({glm::length(b - a), glm::length(c - b), glm::length(a - c)});
    // A weight is a ratio, while slack is a length. A point at distance d outside an edge has
    // weight -d / h, where h is the triangle's height over that edge. No height exceeds the
    // longest side, so dividing by that side never lets a point further than slack past an edge
    // line.
    const float edgeSlack = slack / longest;
    return wa >= -edgeSlack && wb >= -edgeSlack && wc >= -edgeSlack;
}

// The box is solid, centred on the origin and aligned with the axes. Points inside it pass as well
// as points on its surface, which the cases with a segment inside the box rely on.
bool InBox(const Vec3& x, const Vec3& half, float slack) {
    return std::abs(x.x) <= half.x + slack && std::abs(x.y) <= half.y + slack &&
           std::abs(x.z) <= half.z + slack;
}

// Unit normal by the right-hand rule, so swapping two corners flips it. The corners must span an
// area, since a zero cross product cannot be normalized.
Vec3 Normal(const Vec3& a, const Vec3& b, const Vec3& c) {
    return glm::normalize(glm::cross(b - a, c - a));
}

// The returned squared distance belongs to the returned pair, and matches the expected one;
// the expected pair, where only one pair is closest.
void ExpectPair(float squared, const Vec3& onA, const Vec3& onB, float distance,
                const std::optional<Vec3>& expectA, const std::optional<Vec3>& expectB) {
    // A negative value would turn the roots below into NaN. ASSERT_GE leaves only this helper, so
    // the caller still runs its own checks on the points.
    ASSERT_GE(squared, 0.0f);
    EXPECT_NEAR(std::sqrt(squared), distance, kTolerance);
    // Measuring the pair separately catches a right distance returned with the wrong points, even
    // in rows that expect no particular pair.
    EXPECT_NEAR(std::sqrt(squared), glm::length(onA - onB), kTolerance);
    // An empty expectation means that several pairs are equally close and the helper may return
    // any of them.
    if (expectA) {
        ExpectNear(onA, *expectA, kTolerance);
    }
    if (expectB) {
        ExpectNear(onB, *expectB, kTolerance);
    }
}

// A triangle in the z = 0 plane, facing +z, with its right angle at the origin.
const Vec3 kA(0, 0, 0);
// With legs of length 4, edge bc is the line x + y = 4 in the plane, which keeps the expected feet
// on it simple: (3, 3) drops to (2, 2).
const Vec3 kB(4, 0, 0);
const Vec3 kC(0, 4, 0);

// The distance is the true one, not its square, because ExpectPair takes the root of the helper's
// result before comparing.
struct SegmentSegmentCase {
    const char* name;
    Vec3 p0, p1, q0, q1;
    float distance;
    // The closest pair where only one pair is closest.
    std::optional<Vec3> onP, onQ;
};

TEST(ClosestPointsTest, SegmentSegmentKnownCases) {
    const float root2 = std::sqrt(2.0f);
    // In "skew, both clamped to ends" the two lines meet at (2, 0, 0), outside both segments.
    // Clamping each to its nearer end gives (1, 0, 0) and (2, 1, 0), at distance sqrt(2). In
    // "parallel, overlapping" each x from 1 to 2 gives a pair at distance 1, so no pair is named.
    const SegmentSegmentCase cases[] = {
        {"crossing", {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, 0.0f, Vec3(0), Vec3(0)},
        {"skew, interiors nearest",
         {-1, 0, 0},
         {1, 0, 0},
         {0, -1, 1},
         {0, 1, 1},
         1.0f,
         Vec3(0, 0, 0),
         Vec3(0, 0, 1)},
        {"sharing an end",
         {0, 0, 0},
         {1, 0, 0},
         {1, 0, 0},
         {1, 1, 0},
         0.0f,
         Vec3(1, 0, 0),
         Vec3(1, 0, 0)},
        {"an end of one to the interior of the other",
         {-1, 0, 0},
         {1, 0, 0},
         {0.5f, 2, 0},
         {0.5f, 1, 0},
         1.0f,
         Vec3(0.5f, 0, 0),
         Vec3(0.5f, 1, 0)},
        {"skew, both clamped to ends",
         {0, 0, 0},
         {1, 0, 0},
         {2, 1, 0},
         {2, 2, 0},
         root2,
         Vec3(1, 0, 0),
         Vec3(2, 1, 0)},
        {"parallel, overlapping", {0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {3, 1, 0}, 1.0f, {}, {}},
        {"antiparallel, overlapping",
         {0, 0, 0},
         {2, 0, 0},
         {3, 0.5f, 0},
         {1, 0.5f, 0},
         0.5f,
         {},
         {}},
        {"parallel, apart along their line",
         {0, 0, 0},
         {1, 0, 0},
         {3, 1, 0},
         {4, 1, 0},
         std::sqrt(5.0f),
         Vec3(1, 0, 0),
         Vec3(3, 1, 0)},
        {"collinear, apart",
         {0, 0, 0},
         {1, 0, 0},
         {2, 0, 0},
         {3, 0, 0},
         1.0f,
         Vec3(1, 0, 0),
         Vec3(2, 0, 0)},
        {"first is a point",
         {0.5f, 1, 0},
         {0.5f, 1, 0},
         {0, 0, 0},
         {1, 0, 0},
         1.0f,
         Vec3(0.5f, 1, 0),
         Vec3(0.5f, 0, 0)},
        {"second is a point",
         {0, 0, 0},
         {0, 2, 0},
         {1, 3, 0},
         {1, 3, 0},
         root2,
         Vec3(0, 2, 0),
         Vec3(1, 3, 0)},
        {"both are points",
         {1, 2, 3},
         {1, 2, 3},
         {1, 2, 5},
         {1, 2, 5},
         2.0f,
         Vec3(1, 2, 3),
         Vec3(1, 2, 5)},
        // Short enough that an absolute test for parallel segments takes these for parallel.
        {"sub-millimetre skew",
         {-2e-4f, 0, 0},
         {2e-4f, 0, 0},
         {0, -2e-4f, 1e-4f},
         {0, 2e-4f, 1e-4f},
         1e-4f,
         Vec3(0, 0, 0),
         Vec3(0, 0, 1e-4f)},
    };
    for (const SegmentSegmentCase& c : cases) {
        // Adds the row's name to failures reported in this scope, including those raised inside
        // ExpectPair, whose own line would not tell the rows apart.
        SCOPED_TRACE(c.name);
        Vec3 onP;
        Vec3 onQ;
        const float squared = ClosestSegmentSegment(c.p0, c.p1, c.q0, c.q1, onP, onQ);
        ExpectPair(squared, onP, onQ, c.distance, c.onP, c.onQ);
        // For the parallel rows these two checks are what holds the points to their segments. Two
        // points off the ends could otherwise still be the right distance apart.
        EXPECT_LT(DistanceToSegment(onP, c.p0, c.p1), kTolerance);
        EXPECT_LT(DistanceToSegment(onQ, c.q0, c.q1), kTolerance);
    }
}

// Each row brings its own corners, because the sliver rows need three corners on one line, which
// the shared triangle cannot provide.
struct PointTriangleCase {
    const char* name;
    Vec3 p;
    Vec3 a, b, c;
    Vec3 closest;
};

TEST(ClosestPointsTest, PointTriangleKnownCases) {
    // The rows visit the face from both sides, then the region beyond each corner and each edge,
    // as each has its own kind of nearest point. For "beyond edge bc", (3, 3, 1) drops to (3, 3,
    // 0) in the plane, which is outside, and then to (2, 2, 0) on the edge.
    const PointTriangleCase cases[] = {
        {"above the face", {1, 1, 3}, kA, kB, kC, {1, 1, 0}},
        {"below the face", {1, 1, -2}, kA, kB, kC, {1, 1, 0}},
        {"in the face", {1, 2, 0}, kA, kB, kC, {1, 2, 0}},
        {"beyond corner a", {-1, -1, 1}, kA, kB, kC, kA},
        {"beyond corner b", {5, -1, 0}, kA, kB, kC, kB},
        {"beyond corner c", {-1, 5, 2}, kA, kB, kC, kC},
        {"beyond edge ab", {2, -3, 1}, kA, kB, kC, {2, 0, 0}},
        {"beyond edge ac", {-2, 1, 0}, kA, kB, kC, {0, 1, 0}},
        {"beyond edge bc", {3, 3, 1}, kA, kB, kC, {2, 2, 0}},
        {"on an edge", {2, 0, 0}, kA, kB, kC, {2, 0, 0}},
        // Corners on one line: the triangle is the segment they span.
        {"sliver, beside its middle", {1.5f, 1, 0}, {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1.5f, 0, 0}},
        {"sliver, beyond its end", {3, 1, 0}, {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {2, 0, 0}},
    };
    for (const PointTriangleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A triangle is convex, so its nearest point is unique and comparing points is enough.
        // OnTriangle is not used here, since it cannot judge the slivers.
        ExpectNear(ClosestPointOnTriangle(c.p, c.a, c.b, c.c), c.closest, kTolerance);
    }
}

// Holds no corners: the rows are all measured against the triangle kA, kB, kC.
struct SegmentTriangleCase {
    const char* name;
    Vec3 p0, p1;
    float distance;
    std::optional<Vec3> onSegment, onTriangle;
};

TEST(ClosestPointsTest, SegmentTriangleKnownCases) {
    // The slanted crossing is at (1 + t, 1, -1 + 2t), which reaches z = 0 at t = 0.5, so both
    // points are (1.5, 1, 0). In the row that leaves across edge ac, the squared distance to the
    // edge is (1 - 4t)^2 + (1 - 2t)^2, smallest at t = 0.3. That is the point (-0.2, 1, 0.4) with
    // squared distance 0.04 + 0.16 = 0.2.
    const SegmentTriangleCase cases[] = {
        {"crossing the face", {1, 1, -1}, {1, 1, 1}, 0.0f, Vec3(1, 1, 0), Vec3(1, 1, 0)},
        {"crossing the face at a slant",
         {1, 1, -1},
         {2, 1, 1},
         0.0f,
         Vec3(1.5f, 1, 0),
         Vec3(1.5f, 1, 0)},
        {"an end on the face", {1, 1, 0}, {1, 1, 2}, 0.0f, Vec3(1, 1, 0), Vec3(1, 1, 0)},
        {"an end over the face", {1, 1, 1}, {1, 2, 3}, 1.0f, Vec3(1, 1, 1), Vec3(1, 1, 0)},
        {"parallel to the face, over it", {1, 1, 2}, {2, 1, 2}, 2.0f, {}, {}},
        {"along the normal, beside a corner",
         {-1, -1, 1},
         {-1, -1, 3},
         std::sqrt(3.0f),
         Vec3(-1, -1, 1),
         kA},
        {"along the normal through the plane, beside an edge",
         {-1, 1, -1},
         {-1, 1, 1},
         1.0f,
         Vec3(-1, 1, 0),
         Vec3(0, 1, 0)},
        // Starts over the face and leaves it across edge ac before reaching the plane: the
        // closest pair is past the edge, nearer than the end over the face.
        {"through the plane beside an edge, an end over the face",
         {1, 1, 1},
         {-3, 1, -1},
         std::sqrt(0.2f),
         Vec3(-0.2f, 1, 0.4f),
         Vec3(0, 1, 0)},
        {"parallel to an edge, beside it", {1, -2, 1}, {3, -2, 1}, std::sqrt(5.0f), {}, {}},
        {"in the plane, across an edge", {-1, 1, 0}, {1, 1, 0}, 0.0f, {}, {}},
        {"in the plane, beside an edge",
         {-2, 1, 0},
         {-1, 1, 0},
         1.0f,
         Vec3(-1, 1, 0),
         Vec3(0, 1, 0)},
        {"a point over the face", {1, 1, 2}, {1, 1, 2}, 2.0f, Vec3(1, 1, 2), Vec3(1, 1, 0)},
        {"a point beside the triangle",
         {5, 5, 0},
         {5, 5, 0},
         std::sqrt(18.0f),
         Vec3(5, 5, 0),
         Vec3(2, 2, 0)},
    };
    // The helper takes the normal as an argument. Here the cross product is (0, 0, 16), which
    // normalizes to (0, 0, 1).
    const Vec3 n = Normal(kA, kB, kC);
    for (const SegmentTriangleCase& c : cases) {
        SCOPED_TRACE(c.name);
        Vec3 onSegment;
        Vec3 onTriangle;
        const float squared =
            ClosestSegmentTriangle(c.p0, c.p1, kA, kB, kC, n, onSegment, onTriangle);
        ExpectPair(squared, onSegment, onTriangle, c.distance, c.onSegment, c.onTriangle);
        EXPECT_LT(DistanceToSegment(onSegment, c.p0, c.p1), kTolerance);
        EXPECT_TRUE(OnTriangle(onTriangle, kA, kB, kC, kTolerance));
    }
}

// The box is given by half its size along each axis, so half = (1, 2, 3) spans 2 x 4 x 6 around
// the origin.
struct SegmentBoxCase {
    const char* name;
    Vec3 p0, p1;
    Vec3 half;
    float distance;
    std::optional<Vec3> onSegment, onBox;
};

TEST(ClosestPointsTest, SegmentBoxKnownCases) {
    // Three different extents make a mix-up between axes show in the distance.
    const Vec3 box(1, 2, 3);
    const Vec3 cube(1, 1, 1);
    // A segment that enters the box has many pairs at distance 0, and these rows expect the shared
    // point nearest the segment's middle. "Into the box" runs from z = 2 to 6 with its middle at
    // 4, so the answer is z = 3. In the shallow crossing, y reaches 1 at t = 0.115 / 0.4 = 0.2875,
    // where x = -1.5 + 8 * 0.2875 = 0.8, the inside point nearest the middle at x = 2.5.
    const SegmentBoxCase cases[] = {
        {"over the top face",
         {0.5f, 3, 0},
         {0.5f, 5, 0},
         box,
         1.0f,
         Vec3(0.5f, 3, 0),
         Vec3(0.5f, 2, 0)},
        {"tilted, its lower end over the top face",
         {0, 2.5f, 0},
         {0.5f, 4.5f, 0},
         box,
         0.5f,
         Vec3(0, 2.5f, 0),
         Vec3(0, 2, 0)},
        {"parallel to a face, beside it", {2, -1, 0}, {2, 1, 0}, box, 1.0f, {}, {}},
        {"parallel to an edge, beside it", {2, 3, -1}, {2, 3, 1}, box, std::sqrt(2.0f), {}, {}},
        {"skew past an edge",
         {2, 4, 0},
         {4, 2, 0},
         box,
         3.0f / std::sqrt(2.0f),
         Vec3(2.5f, 3.5f, 0),
         Vec3(1, 2, 0)},
        {"towards a corner",
         {2, 3, 4},
         {3, 4, 5},
         box,
         std::sqrt(3.0f),
         Vec3(2, 3, 4),
         Vec3(1, 2, 3)},
        {"through the box, middle inside", {0, 0, -5}, {0, 0, 5}, box, 0.0f, Vec3(0), Vec3(0)},
        {"into the box, middle outside",
         {0, 0, 2},
         {0, 0, 6},
         box,
         0.0f,
         Vec3(0, 0, 3),
         Vec3(0, 0, 3)},
        // Enters through the top face at a shallow angle and stays inside until x = 0.8.
        {"shallow crossing under an edge",
         {-1.5f, 0.885f, 0},
         {6.5f, 1.285f, 0},
         cube,
         0.0f,
         Vec3(0.8f, 1, 0),
         Vec3(0.8f, 1, 0)},
        {"an end on a face", {1, 0, 0}, {2, 0, 0}, box, 0.0f, Vec3(1, 0, 0), Vec3(1, 0, 0)},
        {"a point outside", {3, 0, 0}, {3, 0, 0}, box, 2.0f, Vec3(3, 0, 0), Vec3(1, 0, 0)},
        {"a point inside",
         {0.5f, 0.5f, 0.5f},
         {0.5f, 0.5f, 0.5f},
         box,
         0.0f,
         Vec3(0.5f, 0.5f, 0.5f),
         Vec3(0.5f, 0.5f, 0.5f)},
    };
    for (const SegmentBoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        Vec3 onSegment;
        Vec3 onBox;
        const float squared = ClosestSegmentBox(c.p0, c.p1, c.half, onSegment, onBox);
        ExpectPair(squared, onSegment, onBox, c.distance, c.onSegment, c.onBox);
        EXPECT_LT(DistanceToSegment(onSegment, c.p0, c.p1), kTolerance);
        EXPECT_TRUE(InBox(onBox, c.half, kTolerance));
    }
}

// Random primitives within a few units of the origin; the seed is fixed so that a failure
// repeats.
class RandomShapes {
public:
    // A braced list is evaluated from left to right, so x, y and z are drawn in a fixed order.
    // Function arguments in parentheses would not promise that, and a failing case might not
    // repeat.
    Vec3 Point() { return {coordinate_(engine_), coordinate_(engine_), coordinate_(engine_)}; }
    Vec3 Half() { return {extent_(engine_), extent_(engine_), extent_(engine_)}; }

private:
    // The engine belongs to the object and each test makes its own, so the shapes a test sees do
    // not depend on which tests ran before it.
    std::mt19937 engine_{20240611u};
    std::uniform_real_distribution<float> coordinate_{-2.0f, 2.0f};
    // Half extents start at 0.2, so no box is flat. They stay below the 2.0 reach of the points,
    // which lets segments fall both inside and outside.
    std::uniform_real_distribution<float> extent_{0.2f, 1.5f};
};

constexpr int kRandomCases = 300;
// Counts steps, not points: the loops include both ends, giving 65 points per segment and 65 * 65
// = 4225 pairs in each segment-segment case.
constexpr int kSegmentSamples = 64;
constexpr int kTriangleSamples = 24;  // along each edge

Vec3 OnSegmentAt(const Vec3& p0, const Vec3& p1, int i) {
    // The cast must come before the division, since an integer quotient would be 0 for each i
    // below kSegmentSamples. i = 0 gives p0 and i = 64 gives p1.
    return p0 + (p1 - p0) * (static_cast<float>(i) / kSegmentSamples);
}

// Calls `visit` with points spread over triangle abc, corners and edges included.
template <class Visit>
void SampleTriangle(const Vec3& a, const Vec3& b, const Vec3& c, Visit visit) {
    for (int i = 0; i <= kTriangleSamples; ++i) {
        // Stopping at i + j = kTriangleSamples keeps u + v at most 1, which is the triangle rather
        // than the whole parallelogram. With 24 steps that makes 25 * 26 / 2 = 325 points.
        for (int j = 0; i + j <= kTriangleSamples; ++j) {
            const float u = static_cast<float>(i) / kTriangleSamples;
            const float v = static_cast<float>(j) / kTriangleSamples;
            visit(a + (b - a) * u + (c - a) * v);
        }
    }
}

// The sampled minimum can only be at or above the true one, so it bounds the answer from one side.
// The checks that the returned points lie on their segments, at the returned distance, bound it
// from the other.
TEST(ClosestPointsTest, RandomSegmentPairsAreNeverBeatenBySampledPairs) {
    RandomShapes random;
    for (int k = 0; k < kRandomCases; ++k) {
        SCOPED_TRACE(k);
        const Vec3 p0 = random.Point(), p1 = random.Point();
        const Vec3 q0 = random.Point(), q1 = random.Point();
        Vec3 onP;
        Vec3 onQ;
        // A negative squared distance would become NaN here and fail the comparisons below.
        const float distance = std::sqrt(ClosestSegmentSegment(p0, p1, q0, q1, onP, onQ));
        EXPECT_NEAR(distance, glm::length(onP - onQ), kSlack);
        EXPECT_LT(DistanceToSegment(onP, p0, p1), kSlack);
        EXPECT_LT(DistanceToSegment(onQ, q0, q1), kSlack);
        float sampled = std::numeric_limits<float>::max();
        for (int i = 0; i <= kSegmentSamples; ++i) {
            for (int j = 0; j <= kSegmentSamples; ++j) {
                sampled =
                    std::min(sampled, glm::length(OnSegmentAt(p0, p1, i) - OnSegmentAt(q0, q1, j)));
            }
        }
        EXPECT_LE(distance, sampled + kSlack);
    }
}

TEST(ClosestPointsTest, RandomPointTriangleAnswersAreNeverBeatenBySampledPoints) {
    RandomShapes random;
    for (int k = 0; k < kRandomCases; ++k) {
        SCOPED_TRACE(k);
        const Vec3 a = random.Point(), b = random.Point(), c = random.Point();
        const Vec3 p = random.Point();
        const Vec3 closest = ClosestPointOnTriangle(p, a, b, c);
        EXPECT_TRUE(OnTriangle(closest, a, b, c, kSlack));
        // This helper returns only the point, so the distance is measured here.
        const float distance = glm::length(p - closest);
        float sampled = std::numeric_limits<float>::max();
        SampleTriangle(a, b, c,
                       [&](const Vec3& x) { sampled = std::min(sampled, glm::length(p - x)); });
        EXPECT_LE(distance, sampled + kSlack);
    }
}

TEST(ClosestPointsTest, RandomSegmentTrianglePairsAreNeverBeatenBySampledPairs) {
    RandomShapes random;
    for (int k = 0; k < kRandomCases; ++k) {
        SCOPED_TRACE(k);
        const Vec3 a = random.Point(), b = random.Point(), c = random.Point();
        const Vec3 p0 = random.Point(), p1 = random.Point();
        Vec3 onSegment;
        Vec3 onTriangle;
        const float distance = std::sqrt(
            ClosestSegmentTriangle(p0, p1, a, b, c, Normal(a, b, c), onSegment, onTriangle));
        EXPECT_NEAR(distance, glm::length(onSegment - onTriangle), kSlack);
        EXPECT_LT(DistanceToSegment(onSegment, p0, p1), kSlack);
        EXPECT_TRUE(OnTriangle(onTriangle, a, b, c, kSlack));
        float sampled = std::numeric_limits<float>::max();
        // Each of the 325 triangle points is paired with all 65 segment points, about 21,000
        // distances per case.
        SampleTriangle(a, b, c, [&](const Vec3& x) {
            for (int i = 0; i <= kSegmentSamples; ++i) {
                sampled = std::min(sampled, glm::length(OnSegmentAt(p0, p1, i) - x));
            }
        });
        EXPECT_LE(distance, sampled + kSlack);
    }
}

TEST(ClosestPointsTest, RandomSegmentBoxPairsAreNeverBeatenBySampledPairs) {
    RandomShapes random;
    // Only the segment is sampled here, so far finer steps are affordable. A segment is at most 4
    // * sqrt(3), about 6.9, long, which puts the samples less than 0.007 apart.
    constexpr int kDenseSamples = 1024;
    for (int k = 0; k < kRandomCases; ++k) {
        SCOPED_TRACE(k);
        const Vec3 half = random.Half();
        const Vec3 p0 = random.Point(), p1 = random.Point();
        Vec3 onSegment;
        Vec3 onBox;
        const float distance = std::sqrt(ClosestSegmentBox(p0, p1, half, onSegment, onBox));
        EXPECT_NEAR(distance, glm::length(onSegment - onBox), kSlack);
        EXPECT_LT(DistanceToSegment(onSegment, p0, p1), kSlack);
        EXPECT_TRUE(InBox(onBox, half, kSlack));
        // The box point nearest a point is that point clamped to the box: dense samples along
        // the segment each meet their nearest box point.
        float sampled = std::numeric_limits<float>::max();
        for (int i = 0; i <= kDenseSamples; ++i) {
            const Vec3 x = p0 + (p1 - p0) * (static_cast<float>(i) / kDenseSamples);
            // The clamp works on each axis by itself: for half = (1, 1, 1), x = (2, 0.5, -3)
            // becomes (1, 0.5, -1), at distance sqrt(5). A point inside the box is left as it is
            // and gives 0.
            sampled = std::min(sampled, glm::length(x - glm::clamp(x, -half, half)));
        }
        EXPECT_LE(distance, sampled + kSlack);
    }
}

}  // namespace
