#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <vector>

namespace engine {
class Animator;
class AudioSource;
class ComponentRegistry;
class ParticleSystem;
}  // namespace engine

namespace game {

// Seconds of `beats` at `bpm` beats per minute, in single precision.
constexpr float BeatsToSeconds(float beats, float bpm) {
    return 60.0f / bpm * beats;
}

// The leading performer of the ending performance. From its start-up it runs a timeline counted
// in beats of the 116 BPM music: the music starts at 1.5 beats; at 18 beats the performer stops
// running, walks and makes a half turn about its vertical axis over 4 beats (sine ease in and
// out, to its world yaw + 180); 12 beats after the turn it dances and the smoke effects burst.
//
// Every mark sits on one tween clock, so none drifts by the frames that chained timers would
// add. The timeline holds no pointer to the component: it stops only with the performer's
// object. Empty references are skipped.
class TurnAndWave : public engine::Component {
public:
    static constexpr float TargetBpm = 116.0f;
    static constexpr float Beat18 = BeatsToSeconds(18.0f, TargetBpm);
    static constexpr float Beat12 = BeatsToSeconds(12.0f, TargetBpm);
    static constexpr float Beat4 = BeatsToSeconds(4.0f, TargetBpm);
    static constexpr float Beat1 = BeatsToSeconds(1.0f, TargetBpm);
    static constexpr float Beat1_2 = BeatsToSeconds(0.5f, TargetBpm);

    engine::Ref<engine::AudioSource> bgm;
    std::vector<engine::Ref<engine::ParticleSystem>> smokeEffects;

    void Awake() override;
    void Start() override;

private:
    engine::Ref<engine::Animator> _animator;
};

// Registers TurnAndWave ("bgm", "smokeEffects"; needs an Animator).
void RegisterTurnAndWave(engine::ComponentRegistry& registry);

}  // namespace game
