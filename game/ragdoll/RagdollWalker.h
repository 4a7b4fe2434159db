#pragma once

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "game/ragdoll/AnimationToRagdoll.h"

#include <cstdint>

namespace engine {
class ComponentRegistry;
}

namespace game {

// A ragdoll that stumbles forward by itself. While the body is a ragdoll it raises a thigh when
// asked (the A and D keys, or the stepping routine, which alternates the thighs), holds the pelvis
// at its start-up height and pulls it over the leading foot, and turns the pelvis when asked
// (Turn, or the arrow keys). Nothing happens while the body is animated.
//
// The rig's axes: `pelvisForward` and `pelvisRight` are the pelvis's local axes that point where
// the body faces and to its right; the turn is about their cross product (up). A thigh rises as
// its local Euler angle about `thighRaisingAxis` decreases and stops `highTwistLimit` of its joint
// below its start-up angle; while rising it is frozen about the world axis of the same name so
// that the joints do not undo the raise, and released otherwise.
//
// Raising writes the thigh's transform, so the leg below it turns with it; the pelvis is placed
// with MovePosition and MoveRotation, so that the bones hanging under it in the hierarchy follow
// through their joints instead of being carried along. Costs a few vector operations per physics
// step.
class RagdollWalker : public AnimationToRagdoll {
public:
    enum class TurnDirection : std::int32_t { None = 0, Left = 1, Right = 2 };
    enum class Axis : std::int32_t { X = 0, Y = 1, Z = 2 };

    engine::Ref<engine::Rigidbody> leftHip;
    engine::Ref<engine::Rigidbody> leftFoot;
    engine::Ref<engine::Rigidbody> rightHip;
    engine::Ref<engine::Rigidbody> rightFoot;
    // Start stepping whenever the body becomes a ragdoll.
    bool debugAutoWalking = false;
    // Seconds a thigh stays raised per step.
    float raisingDuration = 0.3f;
    // Seconds of rest between two raises; also the longest random delay before the first.
    float raisingInterval = 0.4f;
    // Degrees per second.
    float turnAngularSpeed = 90.0f;
    float raisingAngularSpeed = 180.0f;
    // Time constant of the pull over the leading foot; anything below 1/600 s acts as 1/600 s,
    // which reaches the foot in one step.
    float lerpSecondForMatchingPelvisToFoot = 0.0f;
    engine::Vec3 pelvisForward{0.0f, 1.0f, 0.0f};
    engine::Vec3 pelvisRight{0.0f, 0.0f, -1.0f};
    Axis thighRaisingAxis = Axis::Z;

    bool IsAutoWalking() const { return _isAutoWalking; }
    // On a change: false stops the stepping routine and lowers both thighs; true starts the
    // routine when the body is a ragdoll and none is held. The flag is stored either way.
    void SetIsAutoWalking(bool isAutoWalking);
    TurnDirection Turn() const { return _turn; }
    void SetTurn(TurnDirection turn) { _turn = turn; }

    void FixedUpdate() override;

protected:
    void Start() override;
    void OnValidate() override;
    void OnRagdollStateChanged(bool isRagdoll) override;

private:
    void DriveLeg(engine::Rigidbody* hip, bool raise, float limitAnglesZ);
    void RaiseThigh(engine::Rigidbody* hip, float limitAnglesZ);
    void MatchPelvisToFoot(const engine::Vec3& forward);
    float HipLimit(const engine::Rigidbody* hip) const;
    engine::Routine AutoWalking(bool startWithRandomInterval);

    bool _isAutoWalking = false;
    TurnDirection _turn = TurnDirection::None;
    engine::RoutineHandle _autoWalkingRoutine;
    bool _leftFootRaised = false;
    bool _rightFootRaised = false;
    float _pelvisPositionY = 0.0f;
    // Euler angles about thighRaisingAxis, in (0, 360], at which each thigh stops rising.
    float _leftHipLimitAnglesZ = 0.0f;
    float _rightHipLimitAnglesZ = 0.0f;
};

void RegisterRagdollWalker(engine::ComponentRegistry& registry);

}  // namespace game
