/*
 * Encodes the RGBA image in memory before it opens the output, so a failed encode leaves an
 * existing file as it was; when encoding or writing fails, it returns false with the reason in
 * `error`.
 */
#include "app/PngFile.h"

#include "engine/render/PngCodec.h"

#include <fstream>
#include <vector>

namespace app {

bool WritePng(const std::string& file, int width, int height, std::span<const std::uint8_t> rgba,
              std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (!engine::png::Encode(width, height, rgba, false, bytes, error)) {
        error = "cannot encode the PNG: " + error;
        return false;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

}  // namespace app
