#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

// Where the AudioModule sends each frame's mixed samples (mono float).
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual int sampleRate() const = 0;
    // False for the null output, which saves the mixing altogether.
    virtual bool wantsSamples() const { return true; }
    virtual void Write(std::span<const float> samples) = 0;
};

// No sound: headless runs and CI.
class NullAudioOutput final : public AudioOutput {
public:
    explicit NullAudioOutput(int sampleRate) : sampleRate_(sampleRate) {}
    int sampleRate() const override { return sampleRate_; }
    bool wantsSamples() const override { return false; }
    void Write(std::span<const float>) override {}

private:
    int sampleRate_;
};

// Keeps everything written, for offline renders (tests, WAV export).
class CaptureAudioOutput final : public AudioOutput {
public:
    explicit CaptureAudioOutput(int sampleRate) : sampleRate_(sampleRate) {}
    int sampleRate() const override { return sampleRate_; }
    void Write(std::span<const float> samples) override {
        samples_.insert(samples_.end(), samples.begin(), samples.end());
    }
    const std::vector<float>& samples() const { return samples_; }

private:
    int sampleRate_;
    std::vector<float> samples_;
};

}  // namespace engine
