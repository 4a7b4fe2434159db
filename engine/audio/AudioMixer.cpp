/*
 * Mixes voices by adding each to what the buffer already holds, resampled with linear
 * interpolation. Add leaves the sum unlimited, so Clamp belongs after the last voice, the order
 * Render follows on a silent buffer.
 */
#include "engine/audio/AudioMixer.h"

#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace engine {

void AudioMixer::Add(const MixVoice& voice, std::span<float> out) const {
    if (!voice.clip || voice.clip->sampleCount() == 0) {
        return;
    }
    const std::vector<float>& samples = voice.clip->samples();
    const auto count = static_cast<std::ptrdiff_t>(samples.size());
    const float volume = std::clamp(voice.volume, 0.0f, 1.0f);
    const double clipRate = voice.clip->frequency();
    // Clip samples per output sample: a 22050 Hz clip at rate 2 into 44100 Hz output steps by 1.
    const double step = voice.rate * clipRate / sampleRate_;
    double position = voice.time * clipRate;
    // Interpolation may ask for index count, which wraps to the first sample in a loop and is
    // silence otherwise.
    auto at = [&](std::ptrdiff_t index) -> float {
        if (voice.loop) {
            index %= count;
            return samples[static_cast<std::size_t>(index < 0 ? index + count : index)];
        }
        return index >= 0 && index < count ? samples[static_cast<std::size_t>(index)] : 0.0f;
    };
    for (float& sample : out) {
        if (voice.loop) {
            // Flooring also wraps backward playback: with 4 samples, position -1 becomes 3.
            position -= static_cast<double>(count) * std::floor(position / count);
        } else if (position < 0.0 || position > static_cast<double>(count)) {
            return;
        }
        const double whole = std::floor(position);
        const auto index = static_cast<std::ptrdiff_t>(whole);
        const auto fraction = static_cast<float>(position - whole);
        const float a = at(index);
        const float b = at(index + 1);
        sample += (a + (b - a) * fraction) * volume;
        position += step;
    }
}

void AudioMixer::Clamp(std::span<float> out) {
    for (float& sample : out) {
        sample = std::clamp(sample, -1.0f, 1.0f);
    }
}

std::vector<float> AudioMixer::Render(std::span<const MixVoice> voices, float seconds) const {
    // A negative duration gives an empty buffer.
    std::vector<float> out(static_cast<std::size_t>(std::llround(
                               std::max(0.0, static_cast<double>(seconds)) * sampleRate_)),
                           0.0f);
    for (const MixVoice& voice : voices) {
        Add(voice, out);
    }
    Clamp(out);
    return out;
}

}  // namespace engine
