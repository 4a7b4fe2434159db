#pragma once

#include "engine/math/Math.h"

namespace engine {

// A linear RGBA colour with float channels, nominally in 0..1 (values outside are kept, so that
// tints and HDR intensities survive arithmetic).
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r, float g, float b, float a = 1.0f) : r(r), g(g), b(b), a(a) {}
    explicit constexpr Color(const Vec4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}

    constexpr Vec4 ToVec4() const { return Vec4(r, g, b, a); }

    static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color Clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Color Red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color Green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    static constexpr Color Blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
    static constexpr Color Yellow() { return {1.0f, 0.92156863f, 0.015686275f, 1.0f}; }

    // The engine's colour tolerance: equal when the squared difference over the four channels
    // is below 1e-10, the same rule as for vectors.
    bool operator==(const Color& other) const;
    bool operator!=(const Color& other) const { return !(*this == other); }

    // Channel-wise arithmetic, alpha included.
    constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }

    // Interpolation over all four channels; Lerp clamps t to 0..1.
    static Color Lerp(const Color& from, const Color& to, float t);
    static Color LerpUnclamped(const Color& from, const Color& to, float t);

    // Hue, saturation and value in 0..1 (hue in turns; 1 wraps to red like 0). Alpha is 1.
    static Color HSVToRGB(float hue, float saturation, float value);
    // The inverse: hue in [0, 1), saturation and value in 0..1. Greys have hue and saturation 0.
    static void RGBToHSV(const Color& color, float& hue, float& saturation, float& value);
};

}  // namespace engine
