#include "engine/audio/AudioModule.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"

#include <cmath>

namespace engine {

AudioModule::AudioModule(Runtime& runtime)
    : runtime_(runtime),
      systemId_(runtime.AddSystem(FramePhase::FrameStart,
                                  [this](float deltaTime) { Advance(deltaTime); })),
      output_(std::make_unique<NullAudioOutput>(kDefaultSampleRate)) {}

AudioModule::~AudioModule() {
    runtime_.RemoveSystem(systemId_);
}

void AudioModule::SetOutput(std::unique_ptr<AudioOutput> output) {
    output_ = output ? std::move(output) : std::make_unique<NullAudioOutput>(kDefaultSampleRate);
    carry_ = 0.0;
}

CaptureAudioOutput& AudioModule::CaptureOutput(int sampleRate) {
    auto capture = std::make_unique<CaptureAudioOutput>(sampleRate);
    CaptureAudioOutput& installed = *capture;
    SetOutput(std::move(capture));
    return installed;
}

void AudioModule::Add(AudioSource* source) {
    source->moduleSlot_ = static_cast<int>(sources_.size());
    sources_.push_back(source);
}

void AudioModule::Remove(AudioSource* source) {
    const auto slot = static_cast<std::size_t>(source->moduleSlot_);
    // A module made anew after shutdown never listed this source.
    if (source->moduleSlot_ < 0 || slot >= sources_.size() || sources_[slot] != source) {
        return;
    }
    sources_[slot] = nullptr;
    source->moduleSlot_ = -1;
    ++deadSlots_;
}

void AudioModule::Advance(float deltaTime) {
    if (deadSlots_ > 0) {
        std::erase(sources_, nullptr);
        for (std::size_t i = 0; i < sources_.size(); ++i) {
            sources_[i]->moduleSlot_ = static_cast<int>(i);
        }
        deadSlots_ = 0;
    }
    for (AudioSource* source : sources_) {
        source->StartIfPending();
    }
    if (output_->wantsSamples()) {
        Mix(deltaTime, Time::unscaledDeltaTime());
    }
    // Advancing runs no game code, so the list cannot change during the pass.
    for (AudioSource* source : sources_) {
        source->Advance(deltaTime);
    }
}

void AudioModule::Mix(float deltaTime, float unscaledDeltaTime) {
    const double wanted = carry_ + static_cast<double>(unscaledDeltaTime) * output_->sampleRate();
    const double whole = std::floor(wanted);
    carry_ = wanted - whole;
    buffer_.assign(static_cast<std::size_t>(whole), 0.0f);
    if (buffer_.empty()) {
        return;
    }
    // With the game paused (time scale 0) the clips stand still: silence rather than a held
    // sample.
    if (deltaTime > 0.0f) {
        const AudioMixer mixer(output_->sampleRate());
        const double timeScale = static_cast<double>(deltaTime) / unscaledDeltaTime;
        for (const AudioSource* source : sources_) {
            if (!source->isPlaying()) {
                continue;
            }
            MixVoice voice;
            voice.clip = source->clip.get();
            voice.time = source->time_;
            voice.rate = static_cast<double>(source->pitch) * timeScale;
            voice.volume = source->volume;
            voice.loop = source->loop;
            mixer.Add(voice, buffer_);
        }
        AudioMixer::Clamp(buffer_);
    }
    output_->Write(buffer_);
}

}  // namespace engine
