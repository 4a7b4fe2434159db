#pragma once

#include <span>
#include <vector>

namespace engine {

class AudioClip;

// One clip being heard: where it stands and how it is played.
struct MixVoice {
    const AudioClip* clip = nullptr;
    double time = 0.0;  // seconds into the clip
    // Clip seconds per output second: the pitch, times the game's time scale.
    double rate = 1.0;
    float volume = 1.0f;
    bool loop = false;
};

// Renders voices into a mono float buffer at an output sample rate: linear-interpolation
// resampling by the voice's rate (negative plays backwards), volume clamped to 0..1, the sum
// clamped to [-1, 1]. A voice without loop falls silent where it leaves its clip.
class AudioMixer {
public:
    explicit AudioMixer(int sampleRate) : sampleRate_(sampleRate) {}
    int sampleRate() const { return sampleRate_; }

    // Adds the voice to `out`, starting at its time; allocates nothing.
    void Add(const MixVoice& voice, std::span<float> out) const;
    static void Clamp(std::span<float> out);
    // Offline: `seconds` of the voices mixed and clamped, from their times.
    std::vector<float> Render(std::span<const MixVoice> voices, float seconds) const;

private:
    int sampleRate_;
};

}  // namespace engine
