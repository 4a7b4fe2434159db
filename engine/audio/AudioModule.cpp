/*
 * Runs sound once per frame as a system of the runtime: late play-on-awake sources start first,
 * then the frame is mixed into one reused buffer and written to the output, then the source clocks
 * move on. Mixing only reads the sources, so their clocks run the same when the output wants no
 * samples.
 */
#include "engine/audio/AudioModule.h"

#include "engine/core/Time.h"

#include <cmath>

namespace engine {

AudioModule::AudioModule(Runtime& runtime)
    : runtime_(runtime),
      systemId_(runtime.AddSystem(FramePhase::FrameStart, SystemOrder::Audio,
                                  [this](float deltaTime) { Advance(deltaTime); })),
      output_(std::make_unique<NullAudioOutput>(kDefaultSampleRate)) {}

AudioModule::~AudioModule() {
    // The registered callback captures this module, so it has to go before the module does.
    runtime_.RemoveSystem(systemId_);
}

void AudioModule::SetOutput(std::unique_ptr<AudioOutput> output) {
    output_ = output ? std::move(output) : std::make_unique<NullAudioOutput>(kDefaultSampleRate);
    // The fraction was counted at the old output's sample rate.
    carry_ = 0.0;
}

CaptureAudioOutput& AudioModule::CaptureOutput(int sampleRate) {
    auto capture = std::make_unique<CaptureAudioOutput>(sampleRate);
    // Taken before the move empties the pointer; the reference holds until another output is set.
    CaptureAudioOutput& installed = *capture;
    SetOutput(std::move(capture));
    return installed;
}

void AudioModule::Add(AudioSource* source) {
    sources_.Add(*source);
}

void AudioModule::Remove(AudioSource* source) {
    sources_.Remove(*source);
}

void AudioModule::Advance(float deltaTime) {
    sources_.ForEach([](AudioSource& source) { source.StartIfPending(); });
    if (output_->wantsSamples()) {
        Mix(deltaTime, Time::unscaledDeltaTime());
    }
    sources_.ForEach([deltaTime](AudioSource& source) { source.Advance(deltaTime); });
}

void AudioModule::Mix(float deltaTime, float unscaledDeltaTime) {
    const double wanted = carry_ + static_cast<double>(unscaledDeltaTime) * output_->sampleRate();
    const double whole = std::floor(wanted);
    // At 22050 Hz a 1/60 s frame wants 367.5 samples: 367 are written now, and the 0.5 kept here
    // makes the next frame 368.
    carry_ = wanted - whole;
    buffer_.assign(static_cast<std::size_t>(whole), 0.0f);
    if (buffer_.empty()) {
        return;
    }
    // With the game paused (time scale 0) the clips stand still: silence rather than a held
    // sample.
    if (deltaTime > 0.0f) {
        const AudioMixer mixer(output_->sampleRate());
        // The carry is below 1, so a non-empty buffer means unscaledDeltaTime is above zero. A
        // frame of 0.01 game and 0.02 real seconds gives 0.5.
        const double timeScale = static_cast<double>(deltaTime) / unscaledDeltaTime;
        sources_.ForEach([&](const AudioSource& source) {
            if (!source.isPlaying()) {
                return;
            }
            MixVoice voice;
            voice.clip = source.clip.get();
            voice.time = source.time_;
            voice.rate = static_cast<double>(source.pitch) * timeScale;
            voice.volume = source.volume;
            voice.loop = source.loop;
            mixer.Add(voice, buffer_);
        });
        AudioMixer::Clamp(buffer_);
    }
    output_->Write(buffer_);
}

}  // namespace engine
