#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <cstdint>

namespace engine {
class Animator;
class ComponentRegistry;
}  // namespace engine

namespace game {

// Base of every running character: travel and turning speed, one animation state out of a fixed
// set mapped onto the animator's parameters, playback speeds from movement speed, the happy and
// disappointed one-shots, and the finish and bonus-end announcements on the bus.
class RunCharacterAnimationController : public engine::Component {
public:
    enum class State : std::int32_t {
        None = 0,
        Idling = 1,
        Walking = 2,
        WalkingInPlace = 3,
        Running = 4,
        Texting = 5,
        Dancing = 6,
        Falling = 7,
        Jumping = 8,
        PunchingLeft = 9,
        PunchingRight = 10,
        Biting = 11,
        Dead = 12,
        Finish = 13,
        StageBonusEnd = 14,
    };

    static constexpr const char* AnimatorParam_IsWalking = "isWalking";
    static constexpr const char* AnimatorParam_IsRunning = "isRunning";
    static constexpr const char* AnimatorParam_IsDancing = "isDancing";
    static constexpr const char* AnimatorParam_IsDead = "isDead";
    static constexpr const char* AnimatorParam_IsTexting = "isTexting";
    static constexpr const char* AnimatorParam_IsWaving = "isWaving";
    static constexpr const char* AnimatorParam_IsPunchingLeft = "isPunching_Left";
    static constexpr const char* AnimatorParam_IsPunchingRight = "isPunching_Right";
    static constexpr const char* AnimatorParam_IsBiting = "isBiting";
    static constexpr const char* AnimatorParam_RunMultiplier = "RunMultiplier";
    static constexpr const char* AnimatorParam_WalkMultiplier = "WalkMultiplier";
    static constexpr const char* AnimatorParam_IsDull = "isDull";
    static constexpr const char* AnimatorParam_IsHappy = "isHappy";
    static constexpr const char* AnimatorParam_IsDisappointed = "isDisappointed";

    // Travel speed in units per second; turning speed in degrees per second.
    float speed = 1.0f;
    float angularSpeed = 90.0f;

    State CurrentState() const { return _currentState; }
    // Runs the exit actions of the old state and the entry actions of the new one, only on a real
    // change.
    void SetCurrentState(State next);

    // Reads "isDull"; false without an animator.
    bool IsDull() const;

    void Awake() override;
    void Start() override;
    void Update() override;

protected:
    virtual float GetExtraWalkMultiplier() const { return 1.0f; }

    void SetIsDull(bool dull);
    float WalkingAnimationSpeed() const { return _walkingAnimationSpeed; }
    void SetWalkingAnimationSpeed(float value);
    float RunningAnimationSpeed() const { return _runningAnimationSpeed; }
    void SetRunningAnimationSpeed(float value);
    bool IsStageBonusPhase() const { return _isStageBonusPhase; }
    void SetIsStageBonusPhase(bool value) { _isStageBonusPhase = value; }

    // Start the one-shot animations; called from outside (animation events).
    void BeHappy();
    void BeDisappointed();

    engine::Ref<engine::Animator> _animator;

private:
    void ExitState(State state);
    void EnterState(State state);
    void SetAnimatorBool(const char* name, bool value);
    void SetAnimatorFloat(const char* name, float value);
    void TrackOneShot(const char* parameter, const char* stateName, bool& reached);

    State _currentState = State::None;
    float _walkingAnimationSpeed = 0.0f;
    float _runningAnimationSpeed = 0.0f;
    bool _isStageBonusPhase = false;
    bool _isHappy = false;
    bool _isDisappointed = false;
};

// The state's name as the code spells it ("Idling", "Finish").
const char* ToString(RunCharacterAnimationController::State state);

// Registers the State names and the component ("speed", "angularSpeed"; needs an Animator).
void RegisterRunCharacterAnimationController(engine::ComponentRegistry& registry);

}  // namespace game
