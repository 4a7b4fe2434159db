#pragma once

#include "engine/math/Math.h"

#include <span>

namespace engine::Poly {

// Even-odd (crossing-number) test of `p` against the closed polygon through `polyPoints`.
// Edges are half-open in y: a point on a bottom edge of a square is inside, on its top edge
// outside, and horizontal edges never count. No points, no inside. Costs one pass over the
// points.
bool ContainsPoint(std::span<const Vec2> polyPoints, const Vec2& p);

}  // namespace engine::Poly
