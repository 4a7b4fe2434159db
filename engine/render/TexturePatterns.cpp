/*
 * Paints square patterns from colour functions over the unit square. Each Paint overload clamps
 * its counts and hands Fill a function of u and v; Fill averages its samples, writes the pixels
 * and uploads them. The road has the most cases, which RoadAt settles from the kerb inward, the
 * first match winning.
 */
#include "engine/render/TexturePatterns.h"

#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::patterns {
namespace {

constexpr int kSamplesPerSide = 4;

// Paints each pixel with the average of kSamplesPerSide² evaluations of `at(u, v)` spread over
// it, u and v in 0..1 across the whole image.
template <class At>
void Fill(Texture2D& texture, int size, const At& at) {
    size = std::clamp(size, kMinSize, kMaxSize);
    if (!texture.Reinitialize(size, size, TextureFormat::RGBA32, true)) {
        return;
    }
    std::vector<Color> pixels(static_cast<std::size_t>(size) * size);
    // The distance between samples. At size 8 it is 1/32, and the half added below puts the
    // samples from 0.5/32 to 31.5/32, so u and v never reach 0 or 1.
    const float step = 1.0f / static_cast<float>(size * kSamplesPerSide);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Color sum(0.0f, 0.0f, 0.0f, 0.0f);
            for (int sy = 0; sy < kSamplesPerSide; ++sy) {
                for (int sx = 0; sx < kSamplesPerSide; ++sx) {
                    const float u = (static_cast<float>(x * kSamplesPerSide + sx) + 0.5f) * step;
                    const float v = (static_cast<float>(y * kSamplesPerSide + sy) + 0.5f) * step;
                    sum = sum + at(u, v);
                }
            }
            // Row 0 is the bottom row, as SetPixels expects, so v grows upward in the image.
            pixels[static_cast<std::size_t>(y) * size + x] =
                sum * (1.0f / (kSamplesPerSide * kSamplesPerSide));
        }
    }
    texture.SetPixels(pixels);
    texture.Apply();
}

// `over` laid on `under` by its alpha.
Color Over(const Color& under, const Color& over) {
    // Giving the upper colour the lower one's alpha makes the blend move rgb only.
    return Color::Lerp(under, Color(over.r, over.g, over.b, under.a), over.a);
}

Color RoadAt(const RoadMarkings& road, int lanes, float u, float v) {
    using R = RoadMarkings;
    // Folds the right half onto the left, so one set of tests serves both edges.
    const float fromEdge = std::min(u, 1.0f - u);
    if (fromEdge < R::kKerbWidth) {
        return v < 0.5f ? road.kerb : road.kerbAlternate;
    }
    if (fromEdge >= R::kLineStart && fromEdge < R::kLineStart + R::kLineWidth) {
        return road.line;
    }
    // The lanes share what lies between the edge lines.
    const float inner = R::kLineStart + R::kLineWidth;
    // Three lanes have 1 - 2 × 0.105 = 0.79 to share, about 0.263 each, which puts the marks near
    // 0.368 and 0.632.
    const float laneWidth = (1.0f - 2.0f * inner) / static_cast<float>(lanes);
    if (v < 0.45f) {
        for (int mark = 1; mark < lanes; ++mark) {
            const float at = inner + laneWidth * static_cast<float>(mark);
            if (std::abs(u - at) < 0.5f * R::kLaneMarkWidth) {
                return road.laneMark;
            }
        }
        return road.surface;
    }
    // A band bent into an arrowhead: its front edge falls back from the apex toward the sides.
    constexpr float kApex = 0.92f;
    constexpr float kHalfSpan = 0.28f;
    constexpr float kSweep = 0.25f;
    constexpr float kThickness = 0.11f;
    const float across = std::abs(u - 0.5f);
    // The front edge runs from 0.92 at the centre down to 0.67 at the sides. Less the thickness,
    // the band ends at 0.56, so it stays above the dashes and inside the tile.
    const float front = kApex - across / kHalfSpan * kSweep;
    if (across < kHalfSpan && v <= front && v > front - kThickness) {
        return Over(road.surface, road.chevron);
    }
    return road.surface;
}

}  // namespace

void Paint(Texture2D& texture, const RoadMarkings& road, int size) {
    // RoadAt divides by the lane count, so it must be at least 1.
    const int lanes = std::clamp(road.lanes, 1, RoadMarkings::kMaxLanes);
    Fill(texture, size, [&](float u, float v) { return RoadAt(road, lanes, u, v); });
}

void Paint(Texture2D& texture, const Checker& checker, int size) {
    Fill(texture, size, [&](float u, float v) {
        return (u < 0.5f) == (v < 0.5f) ? checker.first : checker.second;
    });
}

void Paint(Texture2D& texture, const WarningStripes& stripes, int size) {
    const auto pairs =
        static_cast<float>(std::clamp(stripes.stripes, 1, WarningStripes::kMaxStripes));
    Fill(texture, size, [&](float u, float v) {
        // `pairs` is a whole number, so a step of 1 in u or v shifts the phase by whole periods
        // and the tile edges meet.
        const float phase = (u + v) * pairs;
        return phase - std::floor(phase) < 0.5f ? stripes.first : stripes.second;
    });
}

}  // namespace engine::patterns
