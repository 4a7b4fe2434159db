#pragma once

#include "engine/math/Math.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// A top-down picture of part of the world drawn on the CPU: x to the right, z up, at a fixed
// number of pixels per metre, with a margin round the area it was made for. Drawing clips at
// the edges; colours blend by their alpha. Text uses the engine's default font (a missing font
// draws no text).
class PlotCanvas {
public:
    using Rgba = engine::Vec4;

    // Fits the area from `min` to `max` (x and z) into at most `longestSide` pixels.
    PlotCanvas(engine::Vec2 min, engine::Vec2 max, int longestSide, Rgba background);

    int width() const { return width_; }
    int height() const { return height_; }
    float pixelsPerMetre() const { return scale_; }
    // The pixel (column, row from the bottom) a world point falls on.
    engine::Vec2 ToPixel(const engine::Vec3& world) const;
    // The pixel's colour, r g b a in 0..255; transparent black outside.
    std::array<std::uint8_t, 4> At(int column, int row) const;

    // Shapes in world space (x, z of the points; sizes in metres).
    void FillTriangle(const engine::Vec3& a, const engine::Vec3& b, const engine::Vec3& c,
                      Rgba colour);
    void FillRect(const engine::Vec3& min, const engine::Vec3& max, Rgba colour);
    void Line(const engine::Vec3& from, const engine::Vec3& to, float pixels, Rgba colour);
    void Disc(const engine::Vec3& centre, float pixels, Rgba colour);
    // The same in pixels.
    void FillPixels(engine::Vec2 min, engine::Vec2 max, Rgba colour);
    void DiscAt(engine::Vec2 centre, float pixels, Rgba colour);
    // Text whose lower-left corner sits at a pixel, `pixels` tall, with a light halo so that it
    // reads over anything. Returns the pixel rectangle it took (x0, y0, x1, y1).
    engine::Vec4 Text(engine::Vec2 at, std::string_view text, float pixels, Rgba colour);
    // How wide text would be.
    float TextWidth(std::string_view text, float pixels) const;

    // Darkens the pixels of `colour` that touch a pixel of another colour: an outline inside.
    void OutlineRegion(Rgba colour, Rgba outline);

    // Writes the picture; false with the reason.
    bool SavePng(const std::filesystem::path& file, std::string& error) const;

private:
    void Blend(int column, int row, Rgba colour);
    void FillPixelTriangle(engine::Vec2 a, engine::Vec2 b, engine::Vec2 c, Rgba colour);

    engine::Vec2 origin_{0.0f};
    float scale_ = 1.0f;
    int width_ = 0;
    int height_ = 0;
    // RGBA8, bottom row first, as the PNG writer takes it.
    std::vector<std::uint8_t> pixels_;
};

}  // namespace app
