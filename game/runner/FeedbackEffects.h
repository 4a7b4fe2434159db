#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/tween/Sequence.h"

#include <cstdint>
#include <vector>

namespace engine {
class AudioSource;
class CameraBrain;
class ComponentRegistry;
class Material;
class ParticleSystem;
class Renderer;
}  // namespace engine

namespace game {

// Makes the runner's encounters felt, without the runner knowing: a burst of particles and a
// sound on every pick-up, a blinking flash on the runner's body when its power drops, a camera
// kick when a crusher hits it, confetti and a fanfare at the finish.
//
// Put it on the runner's object. While enabled it listens to the power and coin counters'
// change events (a rise of the coin count: coin burst and sound; a rise of the power: power-up
// burst and sound; a fall of the power: power-down burst, sound and the flash) and to
// "EventName_OnFinished" on the bus (every `confetti` system plays, and `finishSound`). Contacts
// with colliders tagged "Killer" reach it through its object's own hooks: a trigger or collision
// entered, or a controller hit on a collider it did not touch in the last kContactGap seconds
// (a controller pushing against a crusher reports a hit every step), kicks the camera brain and
// plays `crushSound`.
//
// Bursts move their system to the runner's position plus `burstOffset` and emit `burstCount`
// particles, which then fly in world space. A reference left empty skips its part. The flash
// shows `flashColor` on every mesh renderer under the runner in `flashBlinks` blinks over
// `flashDuration` seconds, then puts each renderer's own materials back (unless something
// replaced them meanwhile); a new drop restarts it.
class FeedbackEffects : public engine::Component {
public:
    static constexpr float kContactGap = 0.25f;

    engine::Ref<engine::ParticleSystem> coinBurst;
    engine::Ref<engine::ParticleSystem> powerUpBurst;
    engine::Ref<engine::ParticleSystem> powerDownBurst;
    int burstCount = 24;
    engine::Vec3 burstOffset{0.0f, 1.0f, 0.0f};
    engine::Ref<engine::AudioSource> coinSound;
    engine::Ref<engine::AudioSource> powerUpSound;
    engine::Ref<engine::AudioSource> powerDownSound;

    engine::Color flashColor{1.0f, 0.3f, 0.3f, 1.0f};
    float flashDuration = 0.6f;
    int flashBlinks = 3;

    // The main camera's brain when empty. The offset is in the camera's own axes (x right, y up,
    // z forward): the default throws it up and back.
    engine::Ref<engine::CameraBrain> cameraBrain;
    engine::Vec3 kickOffset{0.0f, 0.35f, -0.7f};
    float kickDuration = 0.4f;
    engine::Ref<engine::AudioSource> crushSound;

    std::vector<engine::Ref<engine::ParticleSystem>> confetti;
    engine::Ref<engine::AudioSource> finishSound;

    bool IsFlashing() const { return !_flashed.empty(); }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override;

private:
    struct Flashed {
        engine::Ref<engine::Renderer> renderer;
        std::vector<engine::Material*> materials;
    };

    void OnPowerChanged(float current, float previous);
    void OnCoinChanged(int current, int previous);
    void OnFinished();
    void Burst(engine::ParticleSystem* system);
    void StartFlash();
    void ShowFlash(bool on);
    void EndFlash();
    void Kick();

    engine::Ref<engine::Material> _flashMaterial;
    std::vector<Flashed> _flashed;
    engine::Sequence _flashSequence;
    std::uint64_t _lastKillerHit = 0;
    float _lastKillerHitTime = 0.0f;
};

// Registers FeedbackEffects for stage files.
void RegisterFeedbackEffects(engine::ComponentRegistry& registry);

}  // namespace game
