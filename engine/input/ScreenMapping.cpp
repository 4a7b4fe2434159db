#include "engine/input/ScreenMapping.h"

#include <algorithm>
#include <cmath>

namespace engine {

Rect FitAspect(Vec2 content, Vec2 bounds) {
    if (content.x <= 0.0f || content.y <= 0.0f || bounds.x < 1.0f || bounds.y < 1.0f) {
        return Rect{};
    }
    const float scale = std::min(bounds.x / content.x, bounds.y / content.y);
    // Whole units, so that a viewport of this size covers whole pixels and never spills over
    // (bounds need not be whole: a window fitted into a share of the desktop).
    const float width = std::clamp(std::round(content.x * scale), 1.0f, std::floor(bounds.x));
    const float height = std::clamp(std::round(content.y * scale), 1.0f, std::floor(bounds.y));
    return Rect{std::floor((bounds.x - width) * 0.5f), std::floor((bounds.y - height) * 0.5f),
                width, height};
}

ScreenMapping ScreenMapping::Fit(Vec2 screen, Vec2 window, Vec2 drawable) {
    return ScreenMapping{screen, window, drawable, FitAspect(screen, drawable)};
}

Vec2 ScreenMapping::WindowToScreen(Vec2 windowPoint) const {
    if (area.width <= 0.0f || area.height <= 0.0f || window.x <= 0.0f || window.y <= 0.0f) {
        return Vec2(0.0f);
    }
    const Vec2 inDrawable{windowPoint.x * drawable.x / window.x,
                          (window.y - windowPoint.y) * drawable.y / window.y};
    const Vec2 inScreen{(inDrawable.x - area.x) * screen.x / area.width,
                        (inDrawable.y - area.y) * screen.y / area.height};
    return glm::clamp(inScreen, Vec2(0.0f), screen);
}

}  // namespace engine
