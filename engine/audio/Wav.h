#pragma once

#include <filesystem>
#include <span>

namespace engine {

// Writes mono samples as a 16-bit PCM WAV file (samples clamped to [-1, 1]). False, with a log
// line, when the file cannot be written.
bool WriteWav(const std::filesystem::path& path, std::span<const float> samples, int sampleRate);

}  // namespace engine
