// libFuzzer entry: PNG decoding. A crash, a sanitizer report or an out-of-memory is a finding;
// a refused image is not.
#include "engine/render/PngCodec.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::png::Image image;
    std::string reason;
    engine::png::Decode(std::span<const std::uint8_t>(data, size), image, reason);
    return 0;
}
