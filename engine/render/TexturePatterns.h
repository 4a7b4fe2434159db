#pragma once

#include "engine/math/Color.h"

namespace engine {

class Texture2D;

// Textures painted at load instead of read from files, so that every stage draws its road,
// ground and warning marks from the same few designs in colours of its own. Each pattern is a
// square image that tiles seamlessly in both directions, painted with 4 × 4 samples per pixel so
// that its edges stay smooth; give it trilinear filtering so that distant repeats do not shimmer.
// Painting a 256-pixel pattern costs about a million colour evaluations (a few milliseconds).
namespace patterns {

// The driving surface seen from above, made for a road mesh's uvs: u across from the left edge
// (0) to the right edge (1), v along the direction of travel. At each edge a kerb band of
// `kerb` and `kerbAlternate` blocks (two blocks per tile, so they scroll past as the runner
// runs), a solid edge line inside it, then `lanes` lanes of `surface` parted by lane marks (one
// dash in the first half of each tile) and, in the second half, a chevron pointing along +v
// across the middle lanes (none when `chevron` is fully transparent).
struct RoadMarkings {
    // Fractions of the road's width, measured from each edge.
    static constexpr float kKerbWidth = 0.06f;
    static constexpr float kLineStart = 0.08f;
    static constexpr float kLineWidth = 0.025f;
    static constexpr float kLaneMarkWidth = 0.02f;
    static constexpr int kMaxLanes = 6;

    Color surface{0.357f, 0.408f, 0.863f, 1.0f};
    Color kerb{1.0f, 0.31f, 0.39f, 1.0f};
    Color kerbAlternate{1.0f, 1.0f, 1.0f, 1.0f};
    Color line{1.0f, 1.0f, 1.0f, 1.0f};
    Color laneMark{0.87f, 0.89f, 1.0f, 1.0f};
    Color chevron{1.0f, 0.82f, 0.25f, 1.0f};
    int lanes = 3;  // 1..kMaxLanes
};

// Two colours in a 2 × 2 checker; a material's tiling sets how large the squares are.
struct Checker {
    Color first{0.455f, 0.761f, 0.337f, 1.0f};
    Color second{0.518f, 0.816f, 0.384f, 1.0f};
};

// Diagonal bands of two colours, `stripes` pairs across the tile (1..kMaxStripes): the warning
// marks of things that hurt.
struct WarningStripes {
    static constexpr int kMaxStripes = 32;

    Color first{1.0f, 0.8f, 0.1f, 1.0f};
    Color second{0.12f, 0.12f, 0.14f, 1.0f};
    int stripes = 3;
};

// The side of a pattern texture, in pixels.
inline constexpr int kMinSize = 8;
inline constexpr int kMaxSize = 1024;

// Repaints `texture` as a `size` × `size` pattern (clamped to kMinSize..kMaxSize, counts to
// their ranges) and uploads it; refused, as any CPU write is, on a texture that is not readable.
void Paint(Texture2D& texture, const RoadMarkings& road, int size = 256);
void Paint(Texture2D& texture, const Checker& checker, int size = 64);
void Paint(Texture2D& texture, const WarningStripes& stripes, int size = 64);

}  // namespace patterns
}  // namespace engine
