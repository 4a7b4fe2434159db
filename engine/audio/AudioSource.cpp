/*
 * Keeps a source's playback clock with its playing and paused flags, and lists it with the audio
 * module while it is enabled. Each frame the module calls StartIfPending, mixes from time_, then
 * calls Advance, which moves, wraps or stops the clock. Advance comes after mixing so that the
 * frame sounds from the position it began at.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioModule.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Math.h"
#include "engine/reflect/ComponentRegistry.h"

#include <algorithm>
#include <cmath>

namespace engine {

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warning(
            Log::Compose("AudioSource on {0}: cannot play while disabled", gameObject()->name()));
        return;
    }
    // Without a clip the position is 0 in either direction, and Advance stops the source if there
    // is still none.
    const AudioClip* playing = clip.get();
    time_ = pitch < 0.0f && playing ? playing->length() : 0.0;
    playing_ = true;
    paused_ = false;
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0.0;
}

void AudioSource::Pause() {
    if (playing_) {
        paused_ = true;
    }
}

void AudioSource::UnPause() {
    paused_ = false;
}

void AudioSource::SetTime(float seconds) {
    const AudioClip* current = clip.get();
    const double length = current ? current->length() : 0.0;
    time_ = std::clamp(static_cast<double>(seconds), 0.0, length);
}

void AudioSource::OnEnable() {
    Component::OnEnable();
    Runtime::Current().Module<AudioModule>().Add(this);
    // Play on awake is spent on the first enabling, with or without a clip; enabling again does
    // not start the sound.
    if (!enabledBefore_) {
        enabledBefore_ = true;
        if (playOnAwake) {
            if (clip) {
                Play();
            } else {
                playOnAwakePending_ = true;
            }
        }
    }
}

void AudioSource::OnDisable() {
    Component::OnDisable();
    Stop();
    playOnAwakePending_ = false;
    // Without a current runtime there is no module to leave.
    if (Runtime* runtime = Runtime::TryCurrent()) {
        runtime->Module<AudioModule>().Remove(this);
    }
}

void AudioSource::StartIfPending() {
    if (playOnAwakePending_) {
        // Cleared before the clip is looked at, so the delayed start gets one try.
        playOnAwakePending_ = false;
        if (clip) {
            Play();
        }
    }
}

void AudioSource::Advance(float deltaTime) {
    if (!isPlaying()) {
        return;
    }
    const AudioClip* current = clip.get();
    const double length = current ? current->length() : 0.0;
    if (length <= 0.0) {
        Stop();
        return;
    }
    time_ += static_cast<double>(deltaTime) * pitch;
    if (loop) {
        // floor wraps backwards too: with a length of 2, 2.5 becomes 0.5, and -0.5 becomes 1.5
        // because floor(-0.25) is -1.
        time_ -= length * std::floor(time_ / length);
    } else if (pitch > 0.0f ? time_ >= length : (pitch < 0.0f && time_ <= 0.0)) {
        // Each direction tests only the end it moves towards, so a backward start at the full
        // length is not stopped at once. A pitch of 0 stays where it is and keeps playing.
        Stop();
    }
}

void RegisterAudioSource(ComponentRegistry& registry) {
    registry.Add<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clip, "the sound asset played")
        .Field("volume", &AudioSource::volume, "loudness, 0 silent to 1 full")
        .Range(0, 1)
        .Field("pitch", &AudioSource::pitch,
               "playback rate; 2 plays an octave higher and twice as fast")
        .Range(-10, 10)
        .Field("loop", &AudioSource::loop, "start over at the end")
        .Field("playOnAwake", &AudioSource::playOnAwake, "start playing when the object wakes up");
}

}  // namespace engine
