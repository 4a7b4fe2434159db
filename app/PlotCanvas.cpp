/*
 * Draws shapes and text into an RGBA pixel buffer that shows the world from above, and saves it as
 * a PNG. The constructor fixes the scale and the origin; ToPixel uses them to turn world x and z
 * into columns and rows, ignoring height. Shapes given in world coordinates are converted once and
 * then filled in pixels. All painting goes through Blend, which clips to the canvas, so shapes may
 * reach over its border. Later shapes cover earlier ones, so the order of calls matters.
 */
#include "app/PlotCanvas.h"

#include "engine/render/Font.h"
#include "engine/render/PngCodec.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace app {
namespace {

// Added on each of the four sides.
constexpr float kMarginMetres = 4.0f;
// The shorter side is at least this share of the longer one.
constexpr float kLeastAspect = 0.5f;

// Clamps before scaling, so values outside 0..1 cannot wrap round; 0.5 becomes 128.
std::uint8_t Byte(float value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// Twice the signed area of the triangle a, b, p: its sign tells on which side of the line a-b the
// point lies, and 0 means on it. For a (0,0), b (1,0) and p (0,1) it is 1.
float Edge(engine::Vec2 a, engine::Vec2 b, engine::Vec2 p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

}  // namespace

// Fits the area to the longest side. An area of 10 by 100 m grows to 18 by 108 with the margins
// and to 54 by 108 for the aspect; at 1200 pixels the scale is about 11.1 and the canvas about 600
// by 1200.
PlotCanvas::PlotCanvas(engine::Vec2 min, engine::Vec2 max, int longestSide, Rgba background) {
    min -= engine::Vec2(kMarginMetres);
    max += engine::Vec2(kMarginMetres);
    // A long thin course still gets room beside it for its labels and keys.
    const engine::Vec2 span = max - min;
    const engine::Vec2 room = glm::max(span, engine::Vec2(std::max(span.x, span.y) * kLeastAspect));
    // The extra room is split evenly, which keeps the course in the middle.
    min -= (room - span) * 0.5f;
    max += (room - span) * 0.5f;
    // At least one metre, so that the division below cannot be by zero.
    const engine::Vec2 size = glm::max(max - min, engine::Vec2(1.0f));
    scale_ = static_cast<float>(longestSide) / std::max(size.x, size.y);
    origin_ = min;
    width_ = std::max(1, static_cast<int>(std::ceil(size.x * scale_)));
    height_ = std::max(1, static_cast<int>(std::ceil(size.y * scale_)));
    // Four bytes per pixel, row after row.
    pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
    for (std::size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = Byte(background.x);
        pixels_[i + 1] = Byte(background.y);
        pixels_[i + 2] = Byte(background.z);
        pixels_[i + 3] = 255;
    }
}

engine::Vec2 PlotCanvas::ToPixel(const engine::Vec3& world) const {
    return (engine::Vec2(world.x, world.z) - origin_) * scale_;
}

std::array<std::uint8_t, 4> PlotCanvas::At(int column, int row) const {
    if (column < 0 || row < 0 || column >= width_ || row >= height_) {
        // Outside the canvas the answer is transparent black, which lets OutlineRegion ask for
        // neighbours beyond the border.
        return {0, 0, 0, 0};
    }
    const std::size_t i = (static_cast<std::size_t>(row) * width_ + column) * 4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
}

void PlotCanvas::Blend(int column, int row, Rgba colour) {
    if (column < 0 || row < 0 || column >= width_ || row >= height_ || colour.w <= 0.0f) {
        return;
    }
    const std::size_t i = (static_cast<std::size_t>(row) * width_ + column) * 4;
    // Moves each channel towards the colour by its alpha and leaves the pixel's own alpha at 255.
    // Black at 0.25 over white gives 0.75, stored as 191.
    const float a = std::min(colour.w, 1.0f);
    for (int channel = 0; channel < 3; ++channel) {
        const float old = pixels_[i + channel] / 255.0f;
        pixels_[i + channel] = Byte(old + (colour[channel] - old) * a);
    }
}

void PlotCanvas::FillPixelTriangle(engine::Vec2 a, engine::Vec2 b, engine::Vec2 c, Rgba colour) {
    // The inside test below expects all three edge values to be positive or zero, so a triangle
    // wound the other way has two corners swapped.
    if (Edge(a, b, c) < 0.0f) {
        std::swap(b, c);
    }
    // Only the part of the bounding box that lies on the canvas is visited.
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            // Pixel centres, edges inclusive, so that triangles sharing an edge leave no seam.
            const engine::Vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            if (Edge(a, b, p) >= 0.0f && Edge(b, c, p) >= 0.0f && Edge(c, a, p) >= 0.0f) {
                Blend(x, y, colour);
            }
        }
    }
}

void PlotCanvas::FillTriangle(const engine::Vec3& a, const engine::Vec3& b, const engine::Vec3& c,
                              Rgba colour) {
    FillPixelTriangle(ToPixel(a), ToPixel(b), ToPixel(c), colour);
}

// The corners must be ordered in x and z; a reversed pair paints nothing.
void PlotCanvas::FillRect(const engine::Vec3& min, const engine::Vec3& max, Rgba colour) {
    FillPixels(ToPixel(min), ToPixel(max), colour);
}

// Fills every pixel the rectangle touches, even partly: from 2.3 to 4.1 covers columns 2, 3 and 4.
void PlotCanvas::FillPixels(engine::Vec2 lo, engine::Vec2 hi, Rgba colour) {
    for (int y = static_cast<int>(std::floor(lo.y)); y < static_cast<int>(std::ceil(hi.y)); ++y) {
        for (int x = static_cast<int>(std::floor(lo.x)); x < static_cast<int>(std::ceil(hi.x));
             ++x) {
            Blend(x, y, colour);
        }
    }
}

// The width is in pixels and does not change with the scale.
void PlotCanvas::Line(const engine::Vec3& from, const engine::Vec3& to, float pixels, Rgba colour) {
    const engine::Vec2 a = ToPixel(from);
    const engine::Vec2 b = ToPixel(to);
    const engine::Vec2 along = b - a;
    const float length = glm::length(along);
    // Too short to have a direction; dividing by its length would give no usable side vector.
    if (length < 1e-4f) {
        return;
    }
    // At right angles to the line and half its width long, so that the two triangles form a
    // rectangle centred on it.
    const engine::Vec2 side = engine::Vec2(-along.y, along.x) / length * (pixels * 0.5f);
    FillPixelTriangle(a - side, a + side, b + side, colour);
    FillPixelTriangle(a - side, b + side, b - side, colour);
}

void PlotCanvas::Disc(const engine::Vec3& centre, float pixels, Rgba colour) {
    DiscAt(ToPixel(centre), pixels, colour);
}

// The size is the diameter: 6 fills the pixels whose centres lie within 3 of the middle.
void PlotCanvas::DiscAt(engine::Vec2 c, float pixels, Rgba colour) {
    const float r = pixels * 0.5f;
    for (int y = static_cast<int>(std::floor(c.y - r)); y <= static_cast<int>(std::ceil(c.y + r));
         ++y) {
        for (int x = static_cast<int>(std::floor(c.x - r));
             x <= static_cast<int>(std::ceil(c.x + r)); ++x) {
            const engine::Vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            if (glm::distance(p, c) <= r) {
                Blend(x, y, colour);
            }
        }
    }
}

float PlotCanvas::TextWidth(std::string_view text, float pixels) const {
    engine::TextStyle style;
    style.lineHeight = pixels;
    return engine::MeasureText(engine::Font::Default(), text, style).width;
}

engine::Vec4 PlotCanvas::Text(engine::Vec2 at, std::string_view text, float pixels, Rgba colour) {
    const engine::Font* font = engine::Font::Default();
    // The box the text takes, as left, top, right and bottom in pixels. It is returned even when
    // there is no font to draw with, so callers can still place things around it.
    const engine::Vec4 taken(at.x, at.y, at.x + TextWidth(text, pixels), at.y + pixels);
    if (!font) {
        return taken;
    }
    engine::TextStyle style;
    style.lineHeight = pixels;
    style.anchor = engine::TextAnchor::LowerLeft;
    std::vector<engine::GlyphQuad> quads;
    font->Layout(text, style, quads);
    const auto& atlas = font->atlas();
    const int atlasWidth = font->atlasWidth();
    const int atlasHeight = font->atlasHeight();
    // Maps a point in the glyph's quad linearly to the atlas and reads the nearest texel: halfway
    // across the quad is halfway between its two u values. The caller tests that the point lies
    // inside, which also rules out a quad of zero width.
    const auto coverage = [&](const engine::GlyphQuad& quad, float x, float y) {
        const float u = quad.uvAtMin.x + (quad.uvAtMax.x - quad.uvAtMin.x) * (x - quad.min.x) /
                                             (quad.max.x - quad.min.x);
        const float v = quad.uvAtMin.y + (quad.uvAtMax.y - quad.uvAtMin.y) * (y - quad.min.y) /
                                             (quad.max.y - quad.min.y);
        const int column = std::clamp(static_cast<int>(u * atlasWidth), 0, atlasWidth - 1);
        const int row = std::clamp(static_cast<int>(v * atlasHeight), 0, atlasHeight - 1);
        return atlas[static_cast<std::size_t>(row) * atlasWidth + column] / 255.0f;
    };
    // The halo first, then the letters, each glyph sampled at pixel centres.
    for (int pass = 0; pass < 2; ++pass) {
        // All halos are painted before any letter, so that the halo of one glyph cannot pale its
        // neighbour.
        const Rgba ink = pass == 0 ? Rgba(1.0f, 1.0f, 1.0f, 0.75f) : colour;
        const float grow = pass == 0 ? 1.5f : 0.0f;
        for (const engine::GlyphQuad& quad : quads) {
            const int x0 = static_cast<int>(std::floor(at.x + quad.min.x - grow));
            const int x1 = static_cast<int>(std::ceil(at.x + quad.max.x + grow));
            const int y0 = static_cast<int>(std::floor(at.y + quad.min.y - grow));
            const int y1 = static_cast<int>(std::ceil(at.y + quad.max.y + grow));
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    float cover = 0.0f;
                    // Takes the strongest of nine samples, up to 1.5 pixels away, which thickens
                    // the glyph into a halo. In the second pass the offsets are 0 and all nine
                    // samples are the same.
                    for (float dy : {-grow, 0.0f, grow}) {
                        for (float dx : {-grow, 0.0f, grow}) {
                            const float qx = static_cast<float>(x) + 0.5f - at.x + dx;
                            const float qy = static_cast<float>(y) + 0.5f - at.y + dy;
                            if (qx >= quad.min.x && qx < quad.max.x && qy >= quad.min.y &&
                                qy < quad.max.y) {
                                cover = std::max(cover, coverage(quad, qx, qy));
                            }
                        }
                    }
                    Blend(x, y, Rgba(ink.x, ink.y, ink.z, ink.w * cover));
                }
            }
        }
    }
    return taken;
}

// Outlines the pixels that have exactly this colour, compared as bytes without alpha. A fill
// painted half transparent has a different colour on the canvas and is found only under that
// resulting one.
void PlotCanvas::OutlineRegion(Rgba colour, Rgba outline) {
    const std::array<std::uint8_t, 4> inside{Byte(colour.x), Byte(colour.y), Byte(colour.z), 255};
    const auto same = [&](int x, int y) {
        const auto pixel = At(x, y);
        return pixel[0] == inside[0] && pixel[1] == inside[1] && pixel[2] == inside[2];
    };
    // Edge pixels are collected first and painted afterwards. Painting at once would change the
    // colour that neighbours are compared with, and the outline would spread inwards.
    std::vector<std::pair<int, int>> edge;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            if (same(x, y) &&
                (!same(x - 1, y) || !same(x + 1, y) || !same(x, y - 1) || !same(x, y + 1))) {
                edge.emplace_back(x, y);
            }
        }
    }
    for (const auto& [x, y] : edge) {
        Blend(x, y, outline);
    }
}

bool PlotCanvas::SavePng(const std::filesystem::path& file, std::string& error) const {
    std::vector<std::uint8_t> bytes;
    // Encoded before the file is opened, so that a failure here leaves an existing file as it was.
    if (!engine::png::Encode(width_, height_, pixels_, false, bytes, error)) {
        return false;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Catches a file that could not be opened as well as a failed write.
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace app
