#pragma once

// Internal to engine/physics: closest points between the primitives the character controller's
// solver meets (its capsule's inner segment against triangles, boxes and other capsules' inner
// segments). Each returns the squared distance and writes a closest pair, one point on each
// primitive; where several pairs are equally close (parallel segments, a segment parallel to a
// face) any one of them. Plain float math without allocation; the costliest, segment-triangle,
// is a handful of the others.

#include "engine/math/Math.h"

namespace engine::physics_detail {

// Segment p0-p1 and segment q0-q1; either may be a point.
float ClosestSegmentSegment(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1,
                            Vec3& onP, Vec3& onQ);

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
