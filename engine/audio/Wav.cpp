/*
 * Builds the whole file in memory, header first and then each sample as a 16-bit integer, and
 * writes it in one go. The header carries the data size, which is worked out from the sample count
 * beforehand.
 */
#include "engine/audio/Wav.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace engine {
namespace {

// WAV is little-endian whatever the machine.
void PutLittleEndian(std::vector<char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
    }
}

void PutTag(std::vector<char>& out, const char (&tag)[5]) {
    // Four characters; the literal's closing null stays out.
    out.insert(out.end(), tag, tag + 4);
}

}  // namespace

bool WriteWav(const std::filesystem::path& path, std::span<const float> samples, int sampleRate) {
    constexpr std::uint32_t kBytesPerSample = 2;
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * kBytesPerSample);
    const auto rate = static_cast<std::uint32_t>(sampleRate);
    std::vector<char> bytes;
    bytes.reserve(44 + dataBytes);
    PutTag(bytes, "RIFF");
    // Counts what follows this field: 36 more header bytes and the data, so 100 samples give 236.
    PutLittleEndian(bytes, 36 + dataBytes, 4);
    PutTag(bytes, "WAVE");
    PutTag(bytes, "fmt ");
    PutLittleEndian(bytes, 16, 4);  // size of the format block
    PutLittleEndian(bytes, 1, 2);   // PCM
    PutLittleEndian(bytes, 1, 2);   // mono
    PutLittleEndian(bytes, rate, 4);
    PutLittleEndian(bytes, rate * kBytesPerSample, 4);
    PutLittleEndian(bytes, kBytesPerSample, 2);
    PutLittleEndian(bytes, 16, 2);
    PutTag(bytes, "data");
    PutLittleEndian(bytes, dataBytes, 4);
    for (float sample : samples) {
        // Clamped before scaling so that the rounded value fits 16 bits: 1 gives 32767 and -1
        // gives -32767.
        const auto value =
            static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
        PutLittleEndian(bytes, static_cast<std::uint16_t>(value), 2);
    }
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Also catches a file that did not open, since writing to it sets the failed state.
    if (!file) {
        Log::Error(Log::Compose("WriteWav: cannot write {0}", path.string()));
        return false;
    }
    return true;
}

}  // namespace engine
