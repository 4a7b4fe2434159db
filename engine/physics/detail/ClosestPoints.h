#pragma once

// Internal to engine/physics: closest points between the primitives the character controller's
// solver meets (its capsule's inner segment against triangles, boxes and other capsules' inner
// segments). Each returns the squared distance and writes a closest pair, one point on each
// primitive; where several pairs are equally close (parallel segments, a segment parallel to a
// face) any one of them. Plain float math: a few dozen operations each, no allocation.

#include "engine/math/Math.h"

namespace engine::physics_detail {

// Segment p0-p1 and segment q0-q1; either may be a point.
float ClosestSegmentSegment(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1,
                            Vec3& onP, Vec3& onQ);

// The point of triangle abc nearest p.
Vec3 ClosestPointOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c);

// Segment p0-p1 and triangle abc with unit normal n (from the winding); zero, with the crossing
// point twice, when the segment crosses the triangle.
float ClosestSegmentTriangle(const Vec3& p0, const Vec3& p1, const Vec3& a, const Vec3& b,
                             const Vec3& c, const Vec3& n, Vec3& onSegment, Vec3& onTriangle);

// Segment p0-p1 and the box of half extents `half` around the origin, along the axes (callers
// bring the segment into the box's frame). Zero when the segment meets the box, with the point
// of the segment inside the box nearest the segment's middle twice.
float ClosestSegmentBox(const Vec3& p0, const Vec3& p1, const Vec3& half, Vec3& onSegment,
                        Vec3& onBox);

}  // namespace engine::physics_detail
