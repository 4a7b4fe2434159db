#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/physics/Rigidbody.h"

#include <optional>
#include <vector>

namespace engine {
class Animator;
class Collider;
class ComponentRegistry;
}  // namespace engine

namespace game {

// Switches a rigged character between animation (animator on, bone rigidbodies kinematic, bone
// colliders optionally off) and ragdoll (animator off, bones simulated, bone colliders on). Sits
// on the character's root; a collider on the root itself is never switched. The bones are the
// active rigidbodies and colliders of the object's tree at start-up; later parts are not switched.
// Start-up applies the current mode: animated, or ragdoll when a settings check before it (a
// stage loaded with debugRagdoll set) chose it.
class AnimationToRagdoll : public engine::Component {
public:
    // The hips; untouched by the switch, for users that push or steer the body.
    engine::Ref<engine::Rigidbody> pelvis;
    // Given to every bone rigidbody at every switch.
    engine::CollisionDetectionMode collisionDetectionMode =
        engine::CollisionDetectionMode::Discrete;
    bool disableCollidersWhenAnimating = true;
    // Test switches for a running game: the settings check makes the body follow debugRagdoll,
    // and frees every bone while debugKinematicOffRecursivelyAll is set.
    bool debugRagdoll = false;
    bool debugKinematicOffRecursivelyAll = false;

    bool IsRagdoll() const { return _isRagdoll; }
    // Switches only on a change; when it returns the bones are already simulated (or kinematic).
    void SetIsRagdoll(bool isRagdoll);
    // Lets every bone rigidbody simulate freely (kinematic off, no constraints) without a switch:
    // the mode, the colliders and the animator stay as they are.
    void FreeAllRigidbodies();

protected:
    void Start() override;
    void OnValidate() override;
    // Last step of every switch.
    virtual void OnRagdollStateChanged(bool isRagdoll) { (void)isRagdoll; }

private:
    void ToggleRagdoll(bool isRagdoll);
    void SetAllKinematicConstrainsOff();

    bool _isRagdoll = false;
    // Absent until start-up.
    std::optional<std::vector<engine::Ref<engine::Rigidbody>>> _rigidbodies;
    std::optional<std::vector<engine::Ref<engine::Collider>>> _colliders;
    engine::Ref<engine::Animator> _animator;
};

void RegisterAnimationToRagdoll(engine::ComponentRegistry& registry);

}  // namespace game
