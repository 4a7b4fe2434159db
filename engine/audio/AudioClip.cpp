/*
 * Stores a clip's samples with their rate and derives the duration from both, dividing in double
 * before narrowing to float.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <utility>

namespace engine {

AudioClip* AudioClip::Create(std::string name, std::vector<float> samples, int sampleRate) {
    auto* clip = DataAssets::Create<AudioClip>();
    clip->SetName(std::move(name));
    clip->SetData(std::move(samples), sampleRate);
    return clip;
}

void AudioClip::SetData(std::vector<float> samples, int sampleRate) {
    samples_ = std::move(samples);
    // Never below 1, because length divides by it.
    sampleRate_ = std::max(1, sampleRate);
}

float AudioClip::length() const {
    return static_cast<float>(static_cast<double>(samples_.size()) / sampleRate_);
}

}  // namespace engine
