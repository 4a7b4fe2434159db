#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace app {

// Writes an RGBA8 image (bottom row first, alpha dropped) to `file` as a PNG; false with the
// reason when it cannot be encoded or written.
bool WritePng(const std::string& file, int width, int height, std::span<const std::uint8_t> rgba,
              std::string& error);

}  // namespace app
