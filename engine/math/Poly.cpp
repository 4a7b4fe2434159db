/*
 * Casts a ray from the point towards +x and flips the answer at each edge it crosses.
 */
#include "engine/math/Poly.h"

namespace engine::Poly {

bool ContainsPoint(std::span<const Vec2> polyPoints, const Vec2& p) {
    bool inside = false;
    if (polyPoints.empty()) {
        return inside;
    }
    for (std::size_t i = 0, j = polyPoints.size() - 1; i < polyPoints.size(); j = i++) {
        const Vec2& vi = polyPoints[i];
        const Vec2& vj = polyPoints[j];
        // True only when the ends differ in y, so the division below never has a zero divisor.
        const bool straddles = (vi.y <= p.y && p.y < vj.y) || (vj.y <= p.y && p.y < vi.y);
        if (straddles && p.x < (p.y - vi.y) * (vj.x - vi.x) / (vj.y - vi.y) + vi.x) {
            inside = !inside;
        }
    }
    return inside;
}

}  // namespace engine::Poly
