/*
 * Turns one current state into animator parameters, clips and bus events. A change goes through
 * SetCurrentState, which undoes what the old state raised and then applies the new one, so callers
 * never touch the state flags themselves. The happy and disappointed reactions run beside the
 * state: a call raises their flag, and Update lowers it once the animation has been entered and
 * left. The animator is optional, and without one the states and their events still work.
 */
#include "game/runner/RunCharacterAnimationController.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/reflect/ComponentRegistry.h"
#include "game/core/EventManager.h"
#include "game/core/EventNames.h"

namespace game {

using State = RunCharacterAnimationController::State;

// RegisterRunCharacterAnimationController builds its name table from this switch, so a state
// without a case here would be registered under the name "None".
const char* ToString(State state) {
    switch (state) {
        case State::None:
            return "None";
        case State::Idling:
            return "Idling";
        case State::Walking:
            return "Walking";
        case State::WalkingInPlace:
            return "WalkingInPlace";
        case State::Running:
            return "Running";
        case State::Texting:
            return "Texting";
        case State::Dancing:
            return "Dancing";
        case State::Falling:
            return "Falling";
        case State::Jumping:
            return "Jumping";
        case State::PunchingLeft:
            return "PunchingLeft";
        case State::PunchingRight:
            return "PunchingRight";
        case State::Biting:
            return "Biting";
        case State::Dead:
            return "Dead";
        case State::Finish:
            return "Finish";
        case State::StageBonusEnd:
            return "StageBonusEnd";
    }
    return "None";
}

// The animator has to be fetched before the first state change, because entering Idling plays on
// it. The state starts as None, so this counts as a real change and the entry actions run.
void RunCharacterAnimationController::Awake() {
    engine::Component::Awake();
    _animator = GetComponent<engine::Animator>();
    SetCurrentState(State::Idling);
}

void RunCharacterAnimationController::Start() {
    engine::Component::Start();
}

void RunCharacterAnimationController::Update() {
    engine::Component::Update();
    // TrackOneShot uses the animator without checking it, so this test has to come first.
    if (!_animator) {
        return;
    }
    TrackOneShot(AnimatorParam_IsHappy, "Happy", _isHappy);
    TrackOneShot(AnimatorParam_IsDisappointed, "Disappointed", _isDisappointed);
}

// Lowers a one-shot flag only after its animation has played. While the flag is up, the first
// frame found in the named state of layer 0 sets reached; the first later frame outside that state
// clears both. Waiting for the entry matters: the animator may still be in another state for some
// frames after the flag goes up, and lowering it then could cancel the reaction before it starts.
void RunCharacterAnimationController::TrackOneShot(const char* parameter, const char* stateName,
                                                   bool& reached) {
    if (!_animator->GetBool(parameter)) {
        return;
    }
    bool inState = _animator->GetCurrentAnimatorStateInfo(0).IsName(stateName);
    if (!reached && inState) {
        reached = true;
    } else if (reached && !inState) {
        _animator->SetBool(parameter, false);
        reached = false;
    }
}

void RunCharacterAnimationController::SetCurrentState(State next) {
    const State previous = _currentState;
    if (next == previous) {
        return;
    }
    // Walking on the spot keeps the walk flag raised: only the new state's entry runs.
    if (!(previous == State::Walking && next == State::WalkingInPlace)) {
        ExitState(previous);
    }
    // Stored before the entry actions run, because Finish and StageBonusEnd raise events there and
    // a listener that asks for CurrentState must see the new state.
    _currentState = next;
    EnterState(next);
}

// Lowers the flag the state's entry raised, so that two state flags do not compete in the
// animator. States that end here without a write leave the parameters as they are.
void RunCharacterAnimationController::ExitState(State state) {
    switch (state) {
        case State::Walking:
        case State::WalkingInPlace:
            SetAnimatorBool(AnimatorParam_IsWalking, false);
            break;
        case State::Running:
            SetAnimatorBool(AnimatorParam_IsRunning, false);
            break;
        case State::Texting:
            SetAnimatorBool(AnimatorParam_IsTexting, false);
            break;
        case State::Dancing:
            SetAnimatorBool(AnimatorParam_IsDancing, false);
            break;
        // Both airborne states borrow the run animation at an altered speed, so the multiplier
        // goes back to 1 together with the flag.
        case State::Falling:
        case State::Jumping:
            SetAnimatorBool(AnimatorParam_IsRunning, false);
            SetAnimatorFloat(AnimatorParam_RunMultiplier, 1.0f);
            break;
        case State::PunchingLeft:
            SetAnimatorBool(AnimatorParam_IsPunchingLeft, false);
            break;
        case State::PunchingRight:
            SetAnimatorBool(AnimatorParam_IsPunchingRight, false);
            break;
        case State::Biting:
            SetAnimatorBool(AnimatorParam_IsBiting, false);
            break;
        case State::Dead:
            SetAnimatorBool(AnimatorParam_IsDead, false);
            break;
        case State::None:
        case State::Idling:
        case State::Finish:
        case State::StageBonusEnd:
            break;
    }
}

void RunCharacterAnimationController::EnterState(State state) {
    switch (state) {
        case State::Idling:
            // Hash 0 keeps the current state: characters idling together fall out of step.
            if (_animator) {
                _animator->Play(0, 0, engine::Random::Range(0.0f, 1.0f));
            }
            break;
        case State::Walking:
            SetAnimatorBool(AnimatorParam_IsWalking, true);
            break;
        // Starts the walk clip directly at a random point instead of raising the walk flag, which
        // is up here only when the character was already Walking.
        case State::WalkingInPlace:
            if (_animator) {
                _animator->Play("Walk", 0, engine::Random::Range(0.0f, 1.0f));
            }
            break;
        case State::Running:
            SetAnimatorBool(AnimatorParam_IsRunning, true);
            break;
        case State::Texting:
            SetAnimatorBool(AnimatorParam_IsTexting, true);
            break;
        case State::Dancing:
            SetAnimatorBool(AnimatorParam_IsDancing, true);
            break;
        // In the air the run animation stands in for a clip of its own: at double speed while
        // falling, and at 0.22 of its speed while jumping, which stretches one stride over the
        // leap.
        case State::Falling:
            SetAnimatorBool(AnimatorParam_IsRunning, true);
            SetAnimatorFloat(AnimatorParam_RunMultiplier, 2.0f);
            break;
        case State::Jumping:
            SetAnimatorBool(AnimatorParam_IsRunning, true);
            SetAnimatorFloat(AnimatorParam_RunMultiplier, 0.22f);
            break;
        case State::PunchingLeft:
            SetAnimatorBool(AnimatorParam_IsPunchingLeft, true);
            break;
        case State::PunchingRight:
            SetAnimatorBool(AnimatorParam_IsPunchingRight, true);
            break;
        case State::Biting:
            SetAnimatorBool(AnimatorParam_IsBiting, true);
            break;
        case State::Dead:
            SetAnimatorBool(AnimatorParam_IsDead, true);
            break;
        // SetCurrentState ignores a change to the same state, so setting Finish again while
        // already in it does not announce the finish twice.
        case State::Finish:
            EventManager::Instance()->TriggerEvent(EventNames::OnFinished);
            break;
        case State::StageBonusEnd:
            // The phase ends before the event goes out, so code that runs in response already
            // finds it off.
            SetIsStageBonusPhase(false);
            SetAnimatorBool(AnimatorParam_IsDancing, true);
            EventManager::Instance()->TriggerEvent(EventNames::OnStageBonusEnded);
            break;
        case State::None:
            break;
    }
}

// A character without an animator keeps its state and events; only the parameter writes go.
void RunCharacterAnimationController::SetAnimatorBool(const char* name, bool value) {
    if (_animator) {
        _animator->SetBool(name, value);
    }
}

void RunCharacterAnimationController::SetAnimatorFloat(const char* name, float value) {
    if (_animator) {
        _animator->SetFloat(name, value);
    }
}

// The animator's parameter is the only place the value is kept, so without an animator a SetIsDull
// call has no effect on what this returns.
bool RunCharacterAnimationController::IsDull() const {
    return _animator ? _animator->GetBool(AnimatorParam_IsDull) : false;
}

void RunCharacterAnimationController::SetIsDull(bool dull) {
    SetAnimatorBool(AnimatorParam_IsDull, dull);
}

// The value is stored without the extra multiplier, and the comparison uses that raw value. With
// an extra multiplier of 1.2, a value of 1.5 writes 1.8 to the animator while
// WalkingAnimationSpeed() returns 1.5.
void RunCharacterAnimationController::SetWalkingAnimationSpeed(float value) {
    if (value != _walkingAnimationSpeed) {
        _walkingAnimationSpeed = value;
        SetAnimatorFloat(AnimatorParam_WalkMultiplier, GetExtraWalkMultiplier() * value);
    }
}

void RunCharacterAnimationController::SetRunningAnimationSpeed(float value) {
    if (value != _runningAnimationSpeed) {
        _runningAnimationSpeed = value;
        SetAnimatorFloat(AnimatorParam_RunMultiplier, value);
    }
}

// Only raises the flag; TrackOneShot lowers it from Update after the "Happy" state has been played
// through.
void RunCharacterAnimationController::BeHappy() {
    SetAnimatorBool(AnimatorParam_IsHappy, true);
}

void RunCharacterAnimationController::BeDisappointed() {
    SetAnimatorBool(AnimatorParam_IsDisappointed, true);
}

void RegisterRunCharacterAnimationController(engine::ComponentRegistry& registry) {
    std::vector<std::pair<std::string, State>> names;
    // Relies on the enum values running without gaps from None to StageBonusEnd. A state added
    // after StageBonusEnd needs this bound moved too.
    for (int value = static_cast<int>(State::None); value <= static_cast<int>(State::StageBonusEnd);
         ++value) {
        names.emplace_back(ToString(static_cast<State>(value)), static_cast<State>(value));
    }
    registry.AddEnum<State>("RunCharacterAnimationController.State", names);
    registry.Add<RunCharacterAnimationController>("RunCharacterAnimationController")
        .Field("speed", &RunCharacterAnimationController::speed,
               "travel speed, units per second; above 3 the runner runs, at or below it walks")
        .Range(0, 1000)
        .Field("angularSpeed", &RunCharacterAnimationController::angularSpeed,
               "turning speed, degrees per second")
        .Range(0, 100000)
        .Requires<engine::Animator>();
}

}  // namespace game
