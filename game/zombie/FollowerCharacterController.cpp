/*
 * Moves a character toward a slot near its target and animates it by the result. At each physics
 * step FixedUpdate calls Follow, which takes a displacement from ComputeMotion, applies it through
 * the character controller and passes the resulting speed to Animate. ModifyToStep sets
 * _isStepState, which ends this cycle. Enabled followers also keep themselves in a shared list,
 * which TakeCensus counts.
 */
#include "game/zombie/FollowerCharacterController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/ComponentRegistry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace game {

using engine::Vec3;
using State = RunCharacterAnimationController::State;

// One list shared by all followers, built on first use, so it does not depend on the order in
// which static objects of different source files are initialized.
FollowerCharacterController::LiveFollowers& FollowerCharacterController::Live() {
    static LiveFollowers followers;
    return followers;
}

FollowerCharacterController::Census FollowerCharacterController::TakeCensus() {
    Census census;
    Live().ForEach([&census](const FollowerCharacterController& follower) {
        ++census.inPlay;
        census.following += follower.followTarget ? 1 : 0;
    });
    return census;
}

void FollowerCharacterController::OnEnable() {
    RunCharacterAnimationController::OnEnable();
    Live().Add(*this);
}

void FollowerCharacterController::OnDisable() {
    // Mirrors OnEnable in reverse: the follower leaves the list before the base class handles the
    // disabling.
    Live().Remove(*this);
    RunCharacterAnimationController::OnDisable();
}

void FollowerCharacterController::Start() {
    RunCharacterAnimationController::Start();
    ChooseGeometry();
    _characterController = GetComponent<engine::CharacterController>();
}

// Settles the candidates first, then the index, then destroys the bodies not chosen. Active
// children of geometryParent take precedence over the authored list.
void FollowerCharacterController::ChooseGeometry() {
    if (geometryParent && geometryParent->childCount() > 0) {
        std::vector<engine::Ref<engine::GameObject>> active;
        for (engine::Transform* child : geometryParent->children()) {
            engine::GameObject* body = child->gameObject();
            if (body->activeSelf()) {
                active.emplace_back(body);
            } else {
                engine::Destroy(body);
            }
        }
        // When no child is active the authored list stands, although the inactive children have
        // been destroyed all the same.
        if (!active.empty()) {
            geometryCandidates = std::move(active);
        }
    }
    if (geometryCandidates.empty()) {
        return;
    }
    const int count = static_cast<int>(geometryCandidates.size());
    // An index set before Start is kept. A drawn one is stored, so GeometryIndex() reports the
    // choice afterwards.
    if (_geometryIndex < 0) {
        _geometryIndex = engine::Random::Range(0, count);
    }
    // With 3 bodies and index 1, bodies 0 and 2 are destroyed; index 7 matches none, so all three
    // go. Empty entries are skipped.
    for (int i = 0; i < count; ++i) {
        if (i != _geometryIndex && geometryCandidates[i]) {
            engine::Destroy(geometryCandidates[i].get());
        }
    }
}

void FollowerCharacterController::FixedUpdate() {
    RunCharacterAnimationController::FixedUpdate();
    if (!_isStepState) {
        Follow();
    }
}

void FollowerCharacterController::Follow() {
    // The reference is empty until Start has run, so earlier steps do nothing.
    if (!_characterController || !_characterController->enabled()) {
        return;
    }
    Vec3 motion;
    bool moving = false;
    ComputeMotion(motion, moving);
    _characterController->Move(motion);
    const float velocity = glm::length(_characterController->velocity());
    // Up to here the flag tells what was intended; the controller's velocity tells what the move
    // achieved. A follower held up by an obstacle therefore counts as standing.
    moving = moving && velocity > 0.1f;
    const State state = CurrentState();
    // While punching or biting the follower keeps its facing. Otherwise it looks at the target
    // itself, not at the slot it walks to.
    if (state != State::PunchingRight && state != State::Biting && followTarget) {
        transform()->LookAt(followTarget->position(), engine::math::kUp);
    }
    Animate(moving, velocity);
}

void FollowerCharacterController::ComputeMotion(Vec3& motion, bool& moving) const {
    motion = Vec3(0.0f);
    moving = false;
    if (!followTarget) {
        return;
    }
    // An offset of (0, 0, -2) on a target at (0, 0, 10) turned half round the up axis becomes (0,
    // 0, 2), which puts the slot at (0, 0, 12).
    const Vec3 slot = followTarget->position() + followTarget->rotation() * followTargetOffset;
    const Vec3 toSlot = slot - transform()->position();
    const float distance = glm::length(toSlot);
    // On the slot there is no direction to go, so the zero motion set above stands.
    if (distance <= 0.0f) {
        return;
    }
    // A quarter sine wave: 0 on the slot, about 0.71 at half of followOffset, and 1 from
    // followOffset outward. The boost thus fades out on arrival instead of stopping abruptly.
    const float boost =
        std::sin(std::clamp(distance / followOffset, 0.0f, 1.0f) * std::numbers::pi_v<float> / 2);
    // With speed 3, _boostSpeed 2 and a boost of 0.71 the pace is about 4.4 units per second, or
    // 0.088 units for a deltaTime of 0.02.
    const float step = engine::Time::deltaTime() * (speed + boost * _boostSpeed);
    // Never past the slot: the last move is cut to what remains.
    motion = step >= distance ? toSlot : toSlot * (step / distance);
    // The limit is a distance per step, not a speed: at a deltaTime of 0.02 it equals 0.15 units
    // per second.
    moving = glm::length(motion) > 0.003f;
}

// Makes at most one state change per call. The playback speed is set when the state already fits,
// so after a change to walking or running it follows at a later step.
void FollowerCharacterController::Animate(bool moving, float velocity) {
    const bool fast = velocity > ThresholdWalkSpeed_;
    switch (CurrentState()) {
        case State::Idling:
        case State::WalkingInPlace:
            if (moving) {
                SetCurrentState(fast ? State::Running : State::Walking);
            }
            break;
        case State::Walking:
            if (!moving) {
                SetCurrentState(State::Idling);
            } else if (fast) {
                SetCurrentState(State::Running);
            } else {
                // Matches the clip to the ground covered: 3.0 units per second against a walking
                // speed of 2.0 plays it at 1.5.
                SetWalkingAnimationSpeed(velocity / AnimatorConfig_WalkingSpeed);
            }
            break;
        case State::Running:
            if (!moving) {
                SetCurrentState(State::Idling);
            } else if (!fast) {
                SetCurrentState(State::Walking);
            } else {
                SetRunningAnimationSpeed(velocity / AnimatorConfig_RunningSpeed);
            }
            break;
        // Other states, such as punching or biting, are left for other code to end.
        default:
            break;
    }
}

void FollowerCharacterController::ModifyToStep() {
    if (_isStepState) {
        return;
    }
    _isStepState = true;
    // Looked up here rather than taken from Start, which may not have run yet.
    if (auto* controller = GetComponent<engine::CharacterController>()) {
        // ModifyToStep may come before Start, and the disabled controller then still keeps Follow
        // from moving.
        controller->SetEnabled(false);
    }
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        body->SetInterpolation(engine::RigidbodyInterpolation::None);
        // A kinematic body is not pushed by forces or gravity, so the step stays where it is.
        body->SetIsKinematic(true);
    }
    if (auto* box = GetComponent<engine::BoxCollider>()) {
        box->SetEnabled(true);
    }
    // A negative number means there is no such layer; the object then keeps its own.
    if (const int road = engine::Physics::NameToLayer("Road"); road >= 0) {
        gameObject()->SetLayer(road);
    }
    // Animate no longer runs for a step, so without this the figure would keep its last walk or
    // run state.
    SetCurrentState(State::Idling);
}

void FollowerCharacterController::OnTriggerEnter(engine::Collider* other) {
    RunCharacterAnimationController::OnTriggerEnter(other);
    if (other && other->CompareTag("Killer")) {
        OnTriggerWithKiller(other);
    }
}

// Repeats the call made on entering for as long as the contact lasts, so an override of
// OnTriggerWithKiller must cope with many calls for one contact.
void FollowerCharacterController::OnTriggerStay(engine::Collider* other) {
    RunCharacterAnimationController::OnTriggerStay(other);
    if (other && other->CompareTag("Killer")) {
        OnTriggerWithKiller(other);
    }
}

void RegisterFollowerCharacterController(engine::ComponentRegistry& registry) {
    using Follower = FollowerCharacterController;
    // The lower limit on followOffset matters because ComputeMotion divides by it.
    registry.Add<Follower, RunCharacterAnimationController>("FollowerCharacterController")
        .Field("geometryParent", &Follower::geometryParent,
               "holder of the bodies to choose from; its active children are the candidates")
        .Field("geometryCandidates", &Follower::geometryCandidates,
               "bodies to choose from when geometryParent has none")
        .Field("followTarget", &Follower::followTarget,
               "the character followed; empty: the follower stands still")
        .Field("followTargetOffset", &Follower::followTargetOffset,
               "the slot, in the target's axes (turning with it)")
        .Field("followOffset", &Follower::followOffset,
               "distance from the slot, units, from which the whole catch-up boost applies")
        .Range(0.001, 1000)
        .Requires<engine::CharacterController>();
}

}  // namespace game
