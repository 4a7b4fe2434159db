#pragma once

#include "game/course/AutoRotation.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

namespace game {

// A rotating prop with a looping sound whose pitch follows the target's actual turning speed:
// after every frame's updates the pitch becomes the change of the target's local Euler Y angle
// over the frame, relative to the initial speed, in steps of 0.01 (1.00 at the initial speed,
// negative when it turns backwards). A frame of zero length, or an initial speed of 0, leaves the
// pitch as it was.
//
// This prop always turns clockwise: StartRotation ignores the direction it is given (None
// included) and starts the sound unless it is playing; StopRotation pauses the sound. Destroying
// the component stops every audio source on its object.
class AutoRotationWithAudio : public AutoRotation {
public:
    // Required: stopping the rotation pauses it.
    engine::Ref<engine::AudioSource> audioSource;

    void StartRotation(RotationDirection direction) override;
    void StopRotation() override;
    void UpdateAudioClip(engine::AudioClip* clip);
    void UpdateAudioClipAndStartRotation(engine::AudioClip* clip, RotationDirection direction);

    void LateUpdate() override;
    void OnDestroy() override;

private:
    float _lastAngle = 0.0f;
};

// Registers AutoRotationWithAudio (under AutoRotation) for stage files.
void RegisterAutoRotationWithAudio(engine::ComponentRegistry& registry);

}  // namespace game
