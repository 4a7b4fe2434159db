/*
 * Drives a ragdoll's thighs and pelvis so that it steps, turns and stays over its leading foot.
 * Start records the pelvis height and the two thigh limits that later physics steps measure
 * against. The AutoWalking routine moves no bodies while stepping: it flips the two raised flags,
 * and FixedUpdate combines them with the keys to drive each leg. FixedUpdate then turns the pelvis
 * and pulls it forward. SetIsAutoWalking owns the routine's handle and is the place where stepping
 * is started and stopped.
 */
#include "game/ragdoll/RagdollWalker.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/reflect/ComponentRegistry.h"

#include <algorithm>

namespace game {

using engine::Input;
using engine::KeyCode;
using engine::Rigidbody;
using engine::RigidbodyConstraints;
using engine::Vec3;
namespace math = engine::math;

namespace {

// The floor of the pull's time constant: any step of 1/600 s or more reaches the foot at once.
constexpr float kShortestMatchingSeconds = 0.00166f;

// Z breaks out to the final return, so each path through the function yields a value.
RigidbodyConstraints FreezeRotationAbout(RagdollWalker::Axis axis) {
    switch (axis) {
        case RagdollWalker::Axis::X:
            return RigidbodyConstraints::FreezeRotationX;
        case RagdollWalker::Axis::Y:
            return RigidbodyConstraints::FreezeRotationY;
        case RagdollWalker::Axis::Z:
            break;
    }
    return RigidbodyConstraints::FreezeRotationZ;
}

}  // namespace

void RagdollWalker::SetIsAutoWalking(bool isAutoWalking) {
    // Setting the value already held changes nothing, so repeated calls from OnValidate do not
    // restart the steps.
    if (isAutoWalking == _isAutoWalking) {
        return;
    }
    _isAutoWalking = isAutoWalking;
    if (!isAutoWalking) {
        if (_autoWalkingRoutine) {
            StopRoutine(_autoWalkingRoutine);
            _autoWalkingRoutine = {};
        }
        // A routine stopped during a wait never reaches its own clearing of the flags, so they are
        // cleared here. Otherwise FixedUpdate would keep a thigh raised.
        _leftFootRaised = false;
        _rightFootRaised = false;
    } else if (IsRagdoll() && !_autoWalkingRoutine) {
        _autoWalkingRoutine = StartRoutine(AutoWalking(true));
    }
}

// The limits are relative to the start-up pose, so they must be read before any raise changes the
// thigh's angles.
void RagdollWalker::Start() {
    AnimationToRagdoll::Start();
    if (pelvis) {
        _pelvisPositionY = pelvis->position().y;
    }
    _leftHipLimitAnglesZ = HipLimit(leftHip.get());
    _rightHipLimitAnglesZ = HipLimit(rightHip.get());
}

void RagdollWalker::OnValidate() {
    AnimationToRagdoll::OnValidate();
    if (engine::Application::isPlaying() && IsRagdoll()) {
        SetIsAutoWalking(debugAutoWalking);
    }
}

void RagdollWalker::OnRagdollStateChanged(bool isRagdoll) {
    AnimationToRagdoll::OnRagdollStateChanged(isRagdoll);
    if (isRagdoll && debugAutoWalking) {
        SetIsAutoWalking(true);
    }
}

void RagdollWalker::FixedUpdate() {
    AnimationToRagdoll::FixedUpdate();
    if (!IsRagdoll()) {
        return;
    }
    // The legs are driven before the check for pelvis and feet, so the thighs still rise and are
    // released when one of those is not set.
    DriveLeg(leftHip.get(), Input::GetKey(KeyCode::A) || _leftFootRaised, _leftHipLimitAnglesZ);
    DriveLeg(rightHip.get(), Input::GetKey(KeyCode::D) || _rightFootRaised, _rightHipLimitAnglesZ);
    if (!pelvis || !leftFoot || !rightFoot) {
        return;
    }
    const engine::Quat rotation = pelvis->rotation();
    const Vec3 forward = rotation * math::NormalizedOrZero(pelvisForward);

    float turn = 0.0f;
    // Left is tested first and wins over right, whether the request comes from the stored turn or
    // from a key.
    if (_turn == TurnDirection::Left || Input::GetKey(KeyCode::LeftArrow)) {
        turn = -1.0f;
    } else if (_turn == TurnDirection::Right || Input::GetKey(KeyCode::RightArrow)) {
        turn = 1.0f;
    }
    if (turn != 0.0f) {
        // With the default axes, (0, 1, 0) x (0, 0, -1) gives (-1, 0, 0) as the pelvis's local up.
        // Multiplying the turn on the right of the rotation makes it act about that local axis. At
        // 90 degrees per second, a 0.02 s step turns by 1.8 degrees.
        const Vec3 up = glm::cross(pelvisForward, pelvisRight);
        const float degrees = turn * engine::Time::deltaTime() * turnAngularSpeed;
        pelvis->MoveRotation(rotation * math::AngleAxis(degrees, up));
    }
    MatchPelvisToFoot(forward);
}

// Releasing clears all constraints of the thigh, and raising replaces them with a single frozen
// axis, so other constraints set on a thigh do not survive. The comparison avoids writing the same
// state at every step.
void RagdollWalker::DriveLeg(Rigidbody* hip, bool raise, float limitAnglesZ) {
    if (raise) {
        RaiseThigh(hip, limitAnglesZ);
    } else if (hip && hip->constraints() != RigidbodyConstraints::None) {
        hip->SetConstraints(RigidbodyConstraints::None);
    }
}

void RagdollWalker::RaiseThigh(Rigidbody* hip, float limitAnglesZ) {
    if (!hip) {
        return;
    }
    engine::Transform* thigh = hip->transform();
    Vec3 euler = thigh->localEulerAngles();
    float& angle = euler[static_cast<int>(thighRaisingAxis)];
    // A limit past 360 reads as a small angle: count angles just above 0 as beyond 360.
    if (limitAnglesZ > 180.0f && angle < 180.0f) {
        angle += 360.0f;
    }
    // With limit 340 and a thigh read back at 10, the angle counts as 370. At 180 degrees per
    // second, a 0.02 s step lowers it to 366.4, and later steps stop at 340. The reference writes
    // straight into euler, leaving the other two angles as read.
    angle = std::max(angle - engine::Time::deltaTime() * raisingAngularSpeed, limitAnglesZ);
    thigh->SetLocalEulerAngles(euler);
    if (const RigidbodyConstraints frozen = FreezeRotationAbout(thighRaisingAxis);
        hip->constraints() != frozen) {
        hip->SetConstraints(frozen);
    }
}

// Feet are compared by direction, not distance: 0.5 is the cosine of 60 degrees. If neither foot
// qualifies, or both score the same, the pelvis is not moved in this step.
void RagdollWalker::MatchPelvisToFoot(const Vec3& forward) {
    const Vec3 p = pelvis->position();
    Vec3 offL = leftFoot->position() - p;
    Vec3 offR = rightFoot->position() - p;
    offL.y = 0.0f;
    offR.y = 0.0f;
    const float dL = glm::dot(forward, math::NormalizedOrZero(offL));
    const float dR = glm::dot(forward, math::NormalizedOrZero(offR));
    // The foot within 60 degrees of the facing direction that lies closer to it leads.
    Vec3 leading;
    if (dL > 0.5f && dL > dR) {
        leading = offL;
    } else if (dR > 0.5f && dR > dL) {
        leading = offR;
    } else {
        return;
    }
    // Only the part of the offset along the facing direction is used, so a foot set wide does not
    // drag the pelvis sideways. Facing +z, an offset of (0.2, 0, 0.3) moves the target by (0, 0,
    // 0.3).
    const Vec3 along = forward * glm::dot(leading, forward);
    const Vec3 target(p.x + along.x, _pelvisPositionY + along.y, p.z + along.z);
    // With a time constant of 0.1, a 0.02 s step covers a fifth of the remaining way. With 0, the
    // floor keeps the division valid and the clamp gives the whole way.
    const float t =
        math::Clamp01(engine::Time::deltaTime() /
                      std::max(kShortestMatchingSeconds, lerpSecondForMatchingPelvisToFoot));
    pelvis->MovePosition(p + (target - p) * t);
}

// Computes the start-up angle minus the joint limit, wrapped. Angle 10 with limit 30 gives 340;
// angle 30 with limit 30 gives 360 rather than 0. Without a body or joint the result is 0.
float RagdollWalker::HipLimit(const Rigidbody* hip) const {
    if (!hip) {
        return 0.0f;
    }
    const auto* joint = hip->GetComponent<engine::CharacterJoint>();
    if (!joint) {
        return 0.0f;
    }
    const float angle = hip->transform()->localEulerAngles()[static_cast<int>(thighRaisingAxis)];
    // Kept within (0, 360], where the angles read back lie (once those just above 0 count as
    // beyond 360), so that a limit at or below 0 still stops the thigh.
    return 360.0f - math::Repeat(joint->highTwistLimit() - angle, 360.0f);
}

// The random first delay keeps walkers started together from stepping in unison. At the defaults
// each step takes 0.3 s raised and 0.4 s at rest, so the same thigh rises every 1.4 s.
engine::Routine RagdollWalker::AutoWalking(bool startWithRandomInterval) {
    if (startWithRandomInterval) {
        co_await engine::WaitForSeconds{engine::Random::value() * raisingInterval};
    }
    if (pelvis) {
        // The flag is added to the constraints the pelvis already has, so those stay in force.
        pelvis->SetConstraints(pelvis->constraints() | RigidbodyConstraints::FreezePositionY);
    }
    bool isLeft = engine::Random::Range(0, 2) == 0;
    while (_isAutoWalking) {
        // The side flips before its first use, so the random draw picks the opposite of the first
        // thigh raised.
        isLeft = !isLeft;
        _leftFootRaised = isLeft;
        _rightFootRaised = !isLeft;
        co_await engine::WaitForSeconds{raisingDuration};
        _leftFootRaised = false;
        _rightFootRaised = false;
        co_await engine::WaitForSeconds{raisingInterval};
    }
    _leftFootRaised = false;
    _rightFootRaised = false;
}

void RegisterRagdollWalker(engine::ComponentRegistry& registry) {
    using W = RagdollWalker;
    // The Axis values are also used as indices into the Euler angles, so X, Y and Z must stay 0, 1
    // and 2.
    registry.AddEnum<W::Axis>("RagdollWalker.Axis",
                              {{"X", W::Axis::X}, {"Y", W::Axis::Y}, {"Z", W::Axis::Z}});
    registry.Add<W, AnimationToRagdoll>("RagdollWalker")
        .Field("leftHip", &W::leftHip, "the left thigh's body, raised in turn with the right")
        .Required()
        .Field("leftFoot", &W::leftFoot,
               "the left foot's body, which the pelvis is pulled over when it leads")
        .Required()
        .Field("rightHip", &W::rightHip, "the right thigh's body, raised in turn with the left")
        .Required()
        .Field("rightFoot", &W::rightFoot,
               "the right foot's body, which the pelvis is pulled over when it leads")
        .Required()
        .Field("debugAutoWalking", &W::debugAutoWalking,
               "start stepping whenever the body becomes a ragdoll")
        .Field("raisingDuration", &W::raisingDuration, "seconds a thigh stays raised per step")
        .Range(0, 60)
        .Field("raisingInterval", &W::raisingInterval,
               "seconds of rest between two raises (also the longest delay before the first)")
        .Range(0, 60)
        .Field("turnAngularSpeed", &W::turnAngularSpeed,
               "degrees per second the walker turns when steered")
        .Range(0, 100000)
        .Field("raisingAngularSpeed", &W::raisingAngularSpeed,
               "degrees per second a thigh swings up toward its limit")
        .Range(0, 100000)
        .Field("lerpSecondForMatchingPelvisToFoot", &W::lerpSecondForMatchingPelvisToFoot,
               "time constant of the pelvis's pull over the leading foot (0: one step)")
        .Range(0, 60)
        .Field("pelvisForward", &W::pelvisForward, "the pelvis's forward direction in its own axes")
        .Field("pelvisRight", &W::pelvisRight, "the pelvis's right direction in its own axes")
        .Field("thighRaisingAxis", &W::thighRaisingAxis,
               "the thigh's own axis a raise turns about");
}

}  // namespace game
