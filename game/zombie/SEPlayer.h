#pragma once

#include "engine/core/Object.h"

namespace engine {
class AudioSource;
}

namespace game {

// Plays the clip of one audio source as a sound effect. Its continuous mode restarts a sound that
// is asked for again and again (zombies struck one after another) only once a given share of the
// clip has played, so a burst of requests neither cuts the sound at its first instant nor piles
// up copies. Not a component: the component that owns the source keeps one. A source without a
// clip (or gone) makes every call do nothing. Costs nothing between calls.
class SEPlayer {
public:
    // Reads the source's current volume, which non-randomised continuous starts restore.
    explicit SEPlayer(engine::AudioSource* audioSource);

    engine::Ref<engine::AudioSource> seAudioSource;

    // From the beginning; a playing clip is stopped first when `stopIfPlaying`, and restarted
    // anyway otherwise.
    void PlaySE(bool stopIfPlaying);
    // From the beginning, unless the clip is playing and has played less than
    // `minDelayDurationRate` (clamped to 0..1) of its length: then the request is dropped. The
    // volume becomes a random value in [minVolume, maxVolume] when `randomizeVolume`, else the one
    // read at construction.
    void PlaySEContinuously(float minDelayDurationRate, bool randomizeVolume, float minVolume,
                            float maxVolume);
    void StopSE();

private:
    // The source, when it is live and has a clip.
    engine::AudioSource* Playable() const;

    float _originalVolume = 1.0f;
};

}  // namespace game
