/*
 * Hands a character's bones over between the animator and the physics simulation. Start collects
 * the bodies, colliders and animator, and ToggleRagdoll then switches them together, whether
 * called from Start, SetIsRagdoll or the settings check. Before Start the lists are absent, so a
 * switch records the mode and calls the hook but changes no parts; Start applies the recorded mode
 * afterwards.
 */
#include "game/ragdoll/AnimationToRagdoll.h"

#include "engine/anim/Animator.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/ComponentRegistry.h"

namespace game {

namespace {

template <class T>
std::vector<engine::Ref<T>> RefsOf(const std::vector<T*>& parts) {
    return {parts.begin(), parts.end()};
}

}  // namespace

void AnimationToRagdoll::SetIsRagdoll(bool isRagdoll) {
    if (isRagdoll == _isRagdoll) {
        return;
    }
    // Stored first, so that IsRagdoll already gives the new mode when OnRagdollStateChanged runs.
    _isRagdoll = isRagdoll;
    ToggleRagdoll(isRagdoll);
}

void AnimationToRagdoll::FreeAllRigidbodies() {
    SetAllKinematicConstrainsOff();
}

void AnimationToRagdoll::Start() {
    Component::Start();
    _rigidbodies = RefsOf(GetComponentsInChildren<engine::Rigidbody>());
    _colliders = RefsOf(GetComponentsInChildren<engine::Collider>());
    _animator = GetComponent<engine::Animator>();
    // Animated unless a settings check before start-up (a stage loaded with debugRagdoll) already
    // chose ragdoll, which found no parts to switch then.
    ToggleRagdoll(_isRagdoll);
}

void AnimationToRagdoll::OnValidate() {
    Component::OnValidate();
    if (!engine::Application::isPlaying()) {
        return;
    }
    // The test switch is compared with the current mode, not with its own earlier value. After
    // SetIsRagdoll(true) with debugRagdoll unset, the next settings check in a running game
    // returns the character to animation.
    if (debugRagdoll != _isRagdoll) {
        _isRagdoll = debugRagdoll;
        ToggleRagdoll(debugRagdoll);
    }
    // Done after the switch above, so the bones end up free even if that switch has just made them
    // kinematic.
    if (debugKinematicOffRecursivelyAll) {
        SetAllKinematicConstrainsOff();
    }
}

void AnimationToRagdoll::ToggleRagdoll(bool isRagdoll) {
    if (_rigidbodies) {
        for (const auto& body : *_rigidbodies) {
            if (body) {
                body->SetIsKinematic(!isRagdoll);
                body->SetCollisionDetectionMode(collisionDetectionMode);
            }
        }
    }
    // With disableCollidersWhenAnimating unset, going to ragdoll still turns the bone colliders
    // on, but going back leaves them as they are.
    if ((disableCollidersWhenAnimating || isRagdoll) && _colliders) {
        for (const auto& collider : *_colliders) {
            // The root's own collider stands for the whole character in both modes.
            if (collider && collider->transform() != transform()) {
                collider->SetEnabled(isRagdoll);
            }
        }
    }
    // The animator is off during ragdoll, so that it does not pose bones that the simulation is
    // moving.
    if (_animator) {
        _animator->SetEnabled(!isRagdoll);
    }
    OnRagdollStateChanged(isRagdoll);
}

void AnimationToRagdoll::SetAllKinematicConstrainsOff() {
    if (!_rigidbodies) {
        return;
    }
    for (const auto& body : *_rigidbodies) {
        if (body) {
            body->SetIsKinematic(false);
            // ToggleRagdoll does not put constraints back: a later switch to animation makes the
            // bones kinematic again, but their constraints stay cleared.
            body->SetConstraints(engine::RigidbodyConstraints::None);
        }
    }
}

void RegisterAnimationToRagdoll(engine::ComponentRegistry& registry) {
    using R = AnimationToRagdoll;
    registry.Add<R>("AnimationToRagdoll")
        .Field("pelvis", &R::pelvis,
               "the hip bone's body, for code that pushes or steers the ragdoll")
        .Field("collisionDetectionMode", &R::collisionDetectionMode,
               "collision mode of the bones while they are a ragdoll")
        .Field("disableCollidersWhenAnimating", &R::disableCollidersWhenAnimating,
               "the bones' colliders are off while animated")
        .Field("debugRagdoll", &R::debugRagdoll,
               "test switch: the body becomes a ragdoll while set")
        .Field("debugKinematicOffRecursivelyAll", &R::debugKinematicOffRecursivelyAll,
               "test switch: frees every bone while set");
}

}  // namespace game
