/*
 * Guards and paces the playback of one audio source. Every play or stop request first goes through
 * Playable(), which is read anew each time because the source may vanish or lose its clip.
 */
#include "game/zombie/SEPlayer.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/math/Math.h"

namespace game {

SEPlayer::SEPlayer(engine::AudioSource* audioSource) : seAudioSource(audioSource) {
    if (audioSource) {
        _originalVolume = audioSource->volume;
    }
}

engine::AudioSource* SEPlayer::Playable() const {
    engine::AudioSource* source = seAudioSource.get();
    return source && source->clip ? source : nullptr;
}

void SEPlayer::PlaySE(bool stopIfPlaying) {
    engine::AudioSource* source = Playable();
    if (!source) {
        return;
    }
    if (stopIfPlaying && source->isPlaying()) {
        source->Stop();
    }
    source->Play();
}

// With a rate of 0.2 and a clip of 2 s, requests in the first 0.4 s are dropped and a later one
// restarts the clip.
void SEPlayer::PlaySEContinuously(float minDelayDurationRate, bool randomizeVolume, float minVolume,
                                  float maxVolume) {
    engine::AudioSource* source = Playable();
    if (!source) {
        return;
    }
    if (source->isPlaying()) {
        const float rate = engine::math::Clamp01(minDelayDurationRate);
        if (source->time() < rate * source->clip->length()) {
            return;
        }
    }
    // Set on each accepted start, so a random volume from an earlier request does not linger.
    source->volume =
        randomizeVolume ? engine::Random::Range(minVolume, maxVolume) : _originalVolume;
    source->Play();
}

void SEPlayer::StopSE() {
    if (engine::AudioSource* source = Playable()) {
        source->Stop();
    }
}

}  // namespace game
