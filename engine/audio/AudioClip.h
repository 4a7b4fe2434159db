#pragma once

#include "engine/core/DataAsset.h"

#include <string>
#include <vector>

namespace engine {

// A mono sound: float samples in [-1, 1] at a sample rate. Made from samples or synthesized
// from a sound recipe (see SoundRecipe.h).
class AudioClip : public DataAsset {
public:
    // A new data asset holding the samples; a rate below 1 is taken as 1.
    static AudioClip* Create(std::string name, std::vector<float> samples, int sampleRate);

    void SetData(std::vector<float> samples, int sampleRate);
    const std::vector<float>& samples() const { return samples_; }
    int sampleCount() const { return static_cast<int>(samples_.size()); }
    int frequency() const { return sampleRate_; }
    // Seconds.
    float length() const;

private:
    std::vector<float> samples_;
    int sampleRate_ = 44100;
};

}  // namespace engine
