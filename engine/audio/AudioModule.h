#pragma once

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/LiveList.h"
#include "engine/core/Runtime.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

// The runtime's sound: the live audio sources, their clocks, the mixer and the output.
// Registers one FramePhase::FrameStart system (SystemOrder::Audio) which, each frame, mixes what
// the playing sources sound like over the frame (from their current positions; output length
// follows unscaled time, clip positions follow game time) into the output, then advances every
// source's clock by the frame's game time. The output is the null output until another is set:
// headless runs make no sound unless asked to.
class AudioModule : public RuntimeModule {
public:
    static constexpr int kDefaultSampleRate = 44100;

    explicit AudioModule(Runtime& runtime);
    ~AudioModule() override;
    AudioModule(const AudioModule&) = delete;
    AudioModule& operator=(const AudioModule&) = delete;

    AudioOutput& output() { return *output_; }
    // Null restores the null output.
    void SetOutput(std::unique_ptr<AudioOutput> output);
    // Installs and returns a capture of everything mixed from now on (offline renders).
    CaptureAudioOutput& CaptureOutput(int sampleRate = kDefaultSampleRate);

    std::size_t liveCount() const { return sources_.size(); }

private:
    friend class AudioSource;

    void Add(AudioSource* source);
    void Remove(AudioSource* source);
    void Advance(float deltaTime);
    void Mix(float deltaTime, float unscaledDeltaTime);

    Runtime& runtime_;
    int systemId_;
    std::unique_ptr<AudioOutput> output_;
    LiveList<AudioSource, &AudioSource::moduleSlot_> sources_;
    std::vector<float> buffer_;
    // Output samples owed to the next frame, so that frame lengths that are not whole samples
    // add up exactly.
    double carry_ = 0.0;
};

}  // namespace engine
