/*
 * Compares, blends and converts colours. Equality and interpolation go through Vec4, so alpha
 * counts like the other channels; of the HSV conversions, one sets alpha to 1 and the other
 * ignores it.
 */
#include "engine/math/Color.h"

#include <algorithm>
#include <cmath>

namespace engine {

bool Color::operator==(const Color& other) const {
    const Vec4 d = ToVec4() - other.ToVec4();
    return glm::dot(d, d) < 1e-10f;
}

Color Color::Lerp(const Color& from, const Color& to, float t) {
    return LerpUnclamped(from, to, math::Clamp01(t));
}

Color Color::LerpUnclamped(const Color& from, const Color& to, float t) {
    return Color(glm::mix(from.ToVec4(), to.ToVec4(), t));
}

Color Color::HSVToRGB(float hue, float saturation, float value) {
    if (saturation <= 0.0f) {
        return {value, value, value, 1.0f};
    }
    // Dropping the whole turns lets a hue outside 0..1 wrap: -0.25 becomes 0.75, so h is 4.5.
    const float h = (hue - std::floor(hue)) * 6.0f;
    // A tiny negative hue can round up to a full turn, making h exactly 6; the remainder sends it
    // to sector 0, red.
    const int sector = static_cast<int>(h) % 6;
    const float f = h - std::floor(h);
    const float p = value * (1.0f - saturation);
    const float q = value * (1.0f - saturation * f);
    const float t = value * (1.0f - saturation * (1.0f - f));
    switch (sector) {
        case 0:
            return {value, t, p, 1.0f};
        case 1:
            return {q, value, p, 1.0f};
        case 2:
            return {p, value, t, 1.0f};
        case 3:
            return {p, q, value, 1.0f};
        case 4:
            return {t, p, value, 1.0f};
        default:
            return {value, p, q, 1.0f};
    }
}

void Color::RGBToHSV(const Color& color, float& hue, float& saturation, float& value) {
    const float hi = std::max({color.r, color.g, color.b});
    const float lo = std::min({color.r, color.g, color.b});
    const float delta = hi - lo;
    value = hi;
    saturation = hi > 0.0f ? delta / hi : 0.0f;
    if (delta <= 0.0f) {
        hue = 0.0f;
        return;
    }
    float h;
    if (hi == color.r) {
        h = (color.g - color.b) / delta;
    } else if (hi == color.g) {
        h = 2.0f + (color.b - color.r) / delta;
    } else {
        h = 4.0f + (color.r - color.g) / delta;
    }
    // A red maximum with more blue than green gives a negative h: (1, 0, 0.5) gives -0.5, then
    // -0.083, which one added turn makes 0.917.
    h /= 6.0f;
    hue = h < 0.0f ? h + 1.0f : h;
}

}  // namespace engine
