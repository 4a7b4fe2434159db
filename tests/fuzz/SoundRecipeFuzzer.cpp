// libFuzzer entry: sound recipes. A crash, a sanitizer report or a hang is a finding; a refused
// recipe is not.
#include "engine/audio/SoundRecipe.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    engine::SynthesizeSound(text, error);
    return 0;
}
