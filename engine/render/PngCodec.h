#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine::png {

// Images larger than this on either side are refused before anything is allocated.
inline constexpr std::uint32_t kMaxSide = 16384;
// 4096 x 4096: 64 MB of RGBA, the most any image of the game needs, whatever its shape.
inline constexpr std::uint64_t kMaxPixels = 4096ull * 4096ull;

struct Image {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    // RGBA8, bottom row first.
    std::vector<std::uint8_t> rgba;
};

// Decodes PNG bytes. On failure returns false with a reason and leaves `out` untouched; never
// throws or crashes on malformed, truncated or oversized data.
bool Decode(std::span<const std::uint8_t> bytes, Image& out, std::string& reason);
// Encodes an RGBA8 image (bottom row first); with `withAlpha` false the alpha channel is dropped.
bool Encode(int width, int height, std::span<const std::uint8_t> rgba, bool withAlpha,
            std::vector<std::uint8_t>& out, std::string& reason);

}  // namespace engine::png
