#pragma once

// Internal to engine/physics: closest points between the primitives the character controller's
// solver meets (its capsule's inner segment against triangles, boxes and other capsules' inner
// segments). Each returns the squared distance and writes a closest pair, one point on each
// primitive; where several pairs are equally close (parallel segments, a segment parallel to a
// face) any one of them. Plain float math without allocation; the costliest, segment-triangle,
// is a handful of the others.

#include "engine/math/Math.h"

#include <algorithm>

namespace engine::physics_detail {

// Segment p0-p1 and segment q0-q1; either may be a point. Inline: controllers meet each other's
// capsules through it in every move of a crowd.
inline float ClosestSegmentSegment(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1,
                                   Vec3& onP, Vec3& onQ) {
    constexpr float kEps = 1e-12f;
    // Squared sine of the angle below which the segments count as parallel.
    constexpr float kParallel = 1e-6f;
    const Vec3 d1 = p1 - p0;
    const Vec3 d2 = q1 - q0;
    const Vec3 r = p0 - q0;
    const float a = glm::dot(d1, d1);
    const float e = glm::dot(d2, d2);
    const float f = glm::dot(d2, r);
    float s = 0.0f;
    float t = 0.0f;
    if (a <= kEps && e <= kEps) {
        onP = p0;
        onQ = q0;
        return glm::dot(r, r);
    }
    if (a <= kEps) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= kEps) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2);
            const float denominator = a * e - b * b;
            // Relative to the lengths, so that short segments are not taken for parallel.
            s = denominator > kParallel * a * e
                    ? std::clamp((b * f - c * e) / denominator, 0.0f, 1.0f)
                    : 0.0f;
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    onP = p0 + d1 * s;
    onQ = q0 + d2 * t;
    const Vec3 d = onP - onQ;
    return glm::dot(d, d);
}

// The point of triangle abc nearest p. Corners on one line are fine (the triangle is then the
// segment they span); two corners in one place are not.
Vec3 ClosestPointOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c);

// Segment p0-p1 and triangle abc with unit normal n (from the winding), which needs a triangle
// of some area; zero, with the crossing point twice, when the segment crosses the triangle.
float ClosestSegmentTriangle(const Vec3& p0, const Vec3& p1, const Vec3& a, const Vec3& b,
                             const Vec3& c, const Vec3& n, Vec3& onSegment, Vec3& onTriangle);

// Segment p0-p1 and the box of half extents `half` around the origin, along the axes (callers
// bring the segment into the box's frame). Zero when the segment meets the box; both points are
// then the segment's point inside the box nearest its middle, where the solver pushes from.
float ClosestSegmentBox(const Vec3& p0, const Vec3& p1, const Vec3& half, Vec3& onSegment,
                        Vec3& onBox);

}  // namespace engine::physics_detail
