/*
 * Turns game events into particles, sounds, a body flash and a camera kick. Power, coin and finish
 * events arrive through listeners held while the component is enabled, and crusher hits arrive
 * through the physics callbacks. A flash borrows the materials of the renderers below this object:
 * StartFlash records them, ShowFlash swaps them in and out on a timed sequence, and EndFlash puts
 * them back. The records in _flashed must therefore outlive each swap.
 */
#include "game/runner/FeedbackEffects.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/rig/CameraRig.h"
#include "game/core/CharacterPowerManager.h"
#include "game/core/CoinManager.h"
#include "game/core/EventManager.h"
#include "game/core/EventNames.h"

namespace game {
namespace {

// An unset sound slot is simply silent.
void PlaySound(engine::AudioSource* source) {
    if (source) {
        source->Play();
    }
}

bool IsKiller(const engine::Collider* collider) {
    return collider && collider->CompareTag("Killer");
}

}  // namespace

// OnDisable binds the same object and methods again to name the listeners it removes, so the two
// lists must be changed together.
void FeedbackEffects::OnEnable() {
    engine::Component::OnEnable();
    CharacterPowerManager::Instance()->OnPowerChanged().AddListener(
        engine::Listener<float, float>::Bind(this, &FeedbackEffects::OnPowerChanged));
    CoinManager::Instance()->OnCoinChanged().AddListener(
        engine::Listener<int, int>::Bind(this, &FeedbackEffects::OnCoinChanged));
    EventManager::Instance()->StartListening(
        EventNames::OnFinished, engine::Listener<>::Bind(this, &FeedbackEffects::OnFinished));
}

void FeedbackEffects::OnDisable() {
    engine::Component::OnDisable();
    CharacterPowerManager::Instance()->OnPowerChanged().RemoveListener(
        engine::Listener<float, float>::Bind(this, &FeedbackEffects::OnPowerChanged));
    CoinManager::Instance()->OnCoinChanged().RemoveListener(
        engine::Listener<int, int>::Bind(this, &FeedbackEffects::OnCoinChanged));
    EventManager::Instance()->StopListening(
        EventNames::OnFinished, engine::Listener<>::Bind(this, &FeedbackEffects::OnFinished));
    // Disabling in the middle of a blink would otherwise leave the body in the flash material.
    EndFlash();
}

void FeedbackEffects::OnDestroy() {
    engine::Component::OnDestroy();
    // StartFlash created this material at run time, so this component also destroys it. It is null
    // if no flash ever started.
    if (engine::Material* material = _flashMaterial.get()) {
        material->DestroyImmediate();
    }
}

// An unchanged value triggers nothing. A fall from 5 to 3 gives the down burst, its sound and the
// flash; a rise never flashes.
void FeedbackEffects::OnPowerChanged(float current, float previous) {
    if (current > previous) {
        Burst(powerUpBurst.get());
        PlaySound(powerUpSound.get());
    } else if (current < previous) {
        Burst(powerDownBurst.get());
        PlaySound(powerDownSound.get());
        StartFlash();
    }
}

// Spending coins lowers the count and gives no feedback.
void FeedbackEffects::OnCoinChanged(int current, int previous) {
    if (current > previous) {
        Burst(coinBurst.get());
        PlaySound(coinSound.get());
    }
}

void FeedbackEffects::OnFinished() {
    for (const engine::Ref<engine::ParticleSystem>& system : confetti) {
        if (system) {
            system->Play();
        }
    }
    PlaySound(finishSound.get());
}

void FeedbackEffects::Burst(engine::ParticleSystem* system) {
    if (!system) {
        return;
    }
    // The offset is added in world axes and does not turn with the runner.
    system->transform()->SetPosition(transform()->position() + burstOffset);
    system->Emit(burstCount);
}

void FeedbackEffects::StartFlash() {
    // This also keeps a blink count of 0 out of the division below.
    if (flashDuration <= 0.0f || flashBlinks <= 0) {
        return;
    }
    // A running flash must be undone first. Otherwise the flash material would be recorded as the
    // renderers' own, and the body would stay in that colour.
    EndFlash();
    if (!_flashMaterial) {
        engine::Material* material = engine::Material::Create();
        material->SetName("Runner Flash");
        _flashMaterial = material;
    }
    // Lit, so the body keeps its shape, and glowing, so the colour reads even in shade.
    _flashMaterial->SetColor(flashColor);
    _flashMaterial->SetColor(engine::Material::kEmissionColor, flashColor * 0.6f);
    for (engine::Renderer* renderer : GetComponentsInChildren<engine::Renderer>()) {
        // Text keeps its colour; bodies, skinned or not, flash.
        if (renderer->kind() == engine::Renderer::Kind::Text) {
            continue;
        }
        Flashed entry{engine::Ref<engine::Renderer>(renderer), {}};
        // Collects materials until the first empty slot, which ends the list for this renderer.
        for (int subMesh = 0; engine::Material* material = renderer->SharedMaterialFor(subMesh);
             ++subMesh) {
            entry.materials.push_back(material);
        }
        // ShowFlash reads the first recorded material, so an entry without any must not be stored.
        if (!entry.materials.empty()) {
            _flashed.push_back(std::move(entry));
        }
    }
    if (_flashed.empty()) {
        return;
    }
    // Each blink is on for the first half of its share of the duration.
    const float blink = flashDuration / static_cast<float>(flashBlinks);
    _flashSequence = engine::Sequence::Create(this);
    for (int i = 0; i < flashBlinks; ++i) {
        _flashSequence.InsertCallback(blink * static_cast<float>(i), [this] { ShowFlash(true); });
        _flashSequence.InsertCallback(blink * (static_cast<float>(i) + 0.5f),
                                      [this] { ShowFlash(false); });
    }
    _flashSequence.InsertCallback(flashDuration, [this] { EndFlash(); });
    // Shows the colour at once without waiting for the sequence. If the callback at time 0 then
    // finds it showing, it changes nothing.
    ShowFlash(true);
}

// Only the first material is compared to tell who owns a renderer at the moment. Renderers that
// are gone or were given up are skipped.
void FeedbackEffects::ShowFlash(bool on) {
    engine::Material* flash = _flashMaterial.get();
    for (Flashed& entry : _flashed) {
        engine::Renderer* renderer = entry.renderer.get();
        if (!renderer) {
            continue;
        }
        const engine::Material* shown = renderer->sharedMaterial();
        if (on) {
            if (shown == flash) {
                continue;
            }
            // A renderer whose material someone else changed meanwhile is theirs again.
            if (shown != entry.materials.front()) {
                entry.renderer.Reset();
                continue;
            }
            // The flash material fills as many slots as were recorded, so each submesh changes
            // colour.
            renderer->SetSharedMaterials(
                std::vector<engine::Material*>(entry.materials.size(), flash));
        } else if (shown == flash) {
            renderer->SetSharedMaterials(entry.materials);
        }
    }
}

// The sequence is killed first so that no later callback turns the flash on again, and the records
// are cleared last because ShowFlash restores from them. With no flash running the records are
// empty and nothing is swapped.
void FeedbackEffects::EndFlash() {
    _flashSequence.Kill();
    ShowFlash(false);
    _flashed.clear();
}

void FeedbackEffects::Kick() {
    engine::CameraBrain* brain = cameraBrain.get();
    if (!brain) {
        engine::Camera* camera = engine::Camera::main();
        brain = camera ? camera->GetComponent<engine::CameraBrain>() : nullptr;
    }
    if (brain) {
        // The camera's rotation carries the offset into world space, so (0, 0, -1) pushes it back
        // along its view. Without a brain the sound still plays.
        brain->Kick(brain->transform()->rotation() * kickOffset, kickDuration);
    }
    PlaySound(crushSound.get());
}

void FeedbackEffects::OnTriggerEnter(engine::Collider* other) {
    engine::Component::OnTriggerEnter(other);
    if (IsKiller(other)) {
        Kick();
    }
}

void FeedbackEffects::OnCollisionEnter(const engine::Collision& collision) {
    engine::Component::OnCollisionEnter(collision);
    if (IsKiller(collision.collider)) {
        Kick();
    }
}

// These hits can repeat while the runner keeps pushing against a crusher, so they need filtering
// that the two enter events do not.
void FeedbackEffects::OnControllerColliderHit(const engine::ControllerColliderHit& hit) {
    engine::Component::OnControllerColliderHit(hit);
    if (!IsKiller(hit.collider)) {
        return;
    }
    const float now = engine::Time::time();
    const bool sameContact =
        hit.collider->InstanceId() == _lastKillerHit && now - _lastKillerHitTime <= kContactGap;
    // The time is renewed on every hit, so a long push stays one contact as long as no pause
    // between hits exceeds kContactGap. A different collider kicks at once.
    _lastKillerHit = hit.collider->InstanceId();
    _lastKillerHitTime = now;
    if (!sameContact) {
        Kick();
    }
}

void RegisterFeedbackEffects(engine::ComponentRegistry& registry) {
    registry.Add<FeedbackEffects>("FeedbackEffects")
        .Field("coinBurst", &FeedbackEffects::coinBurst, "particles burst when a coin is earned")
        .Field("powerUpBurst", &FeedbackEffects::powerUpBurst,
               "particles burst when the power rises")
        .Field("powerDownBurst", &FeedbackEffects::powerDownBurst,
               "particles burst when the power falls")
        .Field("burstCount", &FeedbackEffects::burstCount, "particles in each burst")
        .Range(0, 1000)
        .Field("burstOffset", &FeedbackEffects::burstOffset,
               "where bursts start, from the runner's position")
        .Field("coinSound", &FeedbackEffects::coinSound, "played when a coin is earned")
        .Field("powerUpSound", &FeedbackEffects::powerUpSound, "played when the power rises")
        .Field("powerDownSound", &FeedbackEffects::powerDownSound, "played when the power falls")
        .Field("flashColor", &FeedbackEffects::flashColor,
               "colour the runner's body blinks in when the power falls")
        .Field("flashDuration", &FeedbackEffects::flashDuration, "length of the blinking, seconds")
        .Range(0, 60)
        .Field("flashBlinks", &FeedbackEffects::flashBlinks, "blinks; 0 turns the flash off")
        .Range(0, 20)
        .Field("cameraBrain", &FeedbackEffects::cameraBrain,
               "camera kicked by a crusher hit; the main camera's brain when empty")
        .Field("kickOffset", &FeedbackEffects::kickOffset,
               "the kick in the camera's axes (x right, y up, z forward), units")
        .Field("kickDuration", &FeedbackEffects::kickDuration,
               "seconds the camera takes to settle after a kick")
        .Range(0, 60)
        .Field("crushSound", &FeedbackEffects::crushSound, "played on a crusher hit")
        .Field("confetti", &FeedbackEffects::confetti, "particle systems played at the finish")
        .Field("finishSound", &FeedbackEffects::finishSound, "played at the finish");
}

}  // namespace game
