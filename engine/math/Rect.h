#pragma once

#include "engine/math/Math.h"

namespace engine {

// An axis-aligned rectangle: x, y of its lower-left corner, then its width and height. Used in
// pixels (texture reads) and in normalized units (camera viewports).
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges at the minimum are inside, edges at the maximum are not.
    bool Contains(const Vec2& point) const {
        return point.x >= x && point.x < xMax() && point.y >= y && point.y < yMax();
    }
};

}  // namespace engine
