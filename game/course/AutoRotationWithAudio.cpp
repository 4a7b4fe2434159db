/*
 * Adds sound to the rotating prop by overriding its start and stop. The base class calls both
 * itself, at creation and on trigger exits, so the sound follows those as well. LateUpdate
 * measures how far the target really turned since the previous frame and derives the pitch from
 * that, with _lastAngle carrying the angle from frame to frame.
 */
#include "game/course/AutoRotationWithAudio.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/reflect/ComponentRegistry.h"

#include <cmath>

namespace game {

void AutoRotationWithAudio::StartRotation(RotationDirection) {
    AutoRotation::StartRotation(RotationDirection::Clockwise);
    if (engine::AudioSource* source = audioSource.get(); source && !source->isPlaying()) {
        source->Play();
    }
}

void AutoRotationWithAudio::StopRotation() {
    AutoRotation::StopRotation();
    if (engine::AudioSource* source = audioSource.get()) {
        source->Pause();
    }
}

void AutoRotationWithAudio::UpdateAudioClip(engine::AudioClip* clip) {
    if (engine::AudioSource* source = audioSource.get()) {
        source->clip = clip;
    }
}

void AutoRotationWithAudio::UpdateAudioClipAndStartRotation(engine::AudioClip* clip,
                                                            RotationDirection direction) {
    // Set before the start, so that a source that is not yet playing begins with the new clip.
    UpdateAudioClip(clip);
    StartRotation(direction);
}

void AutoRotationWithAudio::LateUpdate() {
    AutoRotation::LateUpdate();
    const engine::GameObject* target = targetObject.get();
    if (!target) {
        return;
    }
    const float angle = target->transform()->localEulerAngles().y;
    float delta = angle - _lastAngle;
    // Euler angles wrap at 360, so a jump of more than half a turn is read as a wrap: from 350 to
    // 10 the difference is -340, corrected to 20.
    if (delta > 180.0f) {
        delta -= 360.0f;
    } else if (delta < -180.0f) {
        delta += 360.0f;
    }
    const float dt = engine::Time::deltaTime();
    // Turning 2 degrees in 0.02 seconds is 100 degrees per second; at an initial speed of 100 that
    // gives a pitch of 1. The checks on dt and the initial speed prevent a division by zero.
    if (engine::AudioSource* source = audioSource.get();
        source && dt > 0.0f && _initialAccel != 0.0f) {
        // Halves go to the even neighbour (the default rounding mode).
        source->pitch = std::nearbyint(delta / dt / _initialAccel * 100.0f) / 100.0f;
    }
    // Recorded even when the pitch was left alone, so that the next difference does not include
    // this frame's turn.
    _lastAngle = angle;
}

void AutoRotationWithAudio::OnDestroy() {
    AutoRotation::OnDestroy();
    for (engine::AudioSource* source : gameObject()->GetComponents<engine::AudioSource>()) {
        source->Stop();
    }
}

void RegisterAutoRotationWithAudio(engine::ComponentRegistry& registry) {
    registry.Add<AutoRotationWithAudio, AutoRotation>("AutoRotationWithAudio")
        .Field("audioSource", &AutoRotationWithAudio::audioSource,
               "sound that plays while the prop turns and pauses when it stops")
        .Required();
}

}  // namespace game
