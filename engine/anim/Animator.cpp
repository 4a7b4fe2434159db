/*
 * Runs an animator controller's state machine and poses the bones under its transform.
 * SetController flattens the controller into index-linked tables of parameters, states,
 * transitions and conditions, so that stepping a frame needs no name lookups. Game code then sets
 * parameters or calls Play, and Advance moves the time on, takes at most one transition and hands
 * state and time to the poser. While enabled, the animator is entered in the runtime's
 * AnimatorModule.
 */
#include "engine/anim/Animator.h"

#include "engine/anim/AnimatorModule.h"
#include "engine/core/Runtime.h"
#include "engine/reflect/ComponentRegistry.h"

#include <algorithm>
#include <utility>

namespace engine {
namespace {

// The first match wins. An empty name gives -1 even if an entry's name is empty, so an unset
// reference never resolves by accident.
template <class Entry>
int IndexByName(const std::vector<Entry>& entries, std::string_view name) {
    if (name.empty()) {
        return -1;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

bool AnimatorStateInfo::IsName(std::string_view name) const {
    // Hash 0 stands for no state and matches no name, not even the empty one.
    return nameHash != 0 && Animator::StringToHash(name) == nameHash;
}

// Rebuilds everything from the controller, so parameter values set earlier are lost and later
// edits to its lists are not picked up until it is set again. Parameters come first because states
// and conditions are checked against their types, and states come before the transitions that are
// grouped under them.
void Animator::SetController(AnimatorController* controller) {
    controller_ = controller;
    parameters_.clear();
    states_.clear();
    transitions_.clear();
    conditions_.clear();
    firstAnyStateTransition_ = 0;
    anyStateTransitionCount_ = 0;
    currentState_ = -1;
    normalizedTime_ = 0.0;
    std::vector<std::string> motions;
    if (controller) {
        motions.reserve(controller->states.size());
        for (const AnimatorState& state : controller->states) {
            motions.push_back(state.motion);
        }
    }
    // One motion per state in the same order, because Advance passes the state's index to the
    // poser. Without a controller the list is empty, which drops the previous motions.
    poser_.SetMotions(std::move(motions));
    if (!controller) {
        return;
    }

    for (const AnimatorParameter& parameter : controller->parameters) {
        parameters_.push_back({parameter.name, parameter.type, parameter.defaultBool,
                               parameter.defaultFloat, parameter.defaultInt});
    }

    for (const AnimatorState& state : controller->states) {
        int speedParameter = IndexByName(controller->parameters, state.speedParameter);
        if (speedParameter >= 0 && parameters_[static_cast<std::size_t>(speedParameter)].type !=
                                       AnimatorParameterType::Float) {
            // A speed parameter that is not a Float is ignored, and the state plays at its plain
            // speed.
            speedParameter = -1;
        }
        // A state of length 0 or less gets an inverse length of 0, so its time stands still
        // instead of dividing by zero.
        states_.push_back({StringToHash(state.name), state.length,
                           state.length > 0.0f ? 1.0f / state.length : 0.0f, state.speed,
                           speedParameter, 0, 0, state.loop});
    }

    // The source state of each transition. -1 marks both any-state transitions and unknown source
    // names; it equals no state index, so the latter are left out of the tables.
    std::vector<int> sources;
    sources.reserve(controller->transitions.size());
    for (const AnimatorTransition& transition : controller->transitions) {
        sources.push_back(
            transition.fromAnyState ? -1 : IndexByName(controller->states, transition.from));
    }
    // Returns whether a row was added. A transition to an unknown state adds none, and the
    // callers' counts must not include it.
    auto append = [&](const AnimatorTransition& transition) {
        const int target = IndexByName(controller->states, transition.to);
        if (target < 0) {
            return false;
        }
        // The size of conditions_ is read before this transition's conditions are pushed, which
        // makes it the index of the first one.
        transitions_.push_back({target, static_cast<int>(conditions_.size()),
                                static_cast<int>(transition.conditions.size()),
                                transition.exitTime.has_value(),
                                transition.exitTime.value_or(0.0f)});
        for (const AnimatorCondition& condition : transition.conditions) {
            int parameter = IndexByName(controller->parameters, condition.parameter);
            if (parameter >= 0 &&
                !ConditionFitsParameter(condition.mode,
                                        parameters_[static_cast<std::size_t>(parameter)].type)) {
                // An unusable condition is kept and never holds, which blocks its transition.
                // Dropping it would leave the transition with fewer demands.
                parameter = -1;
            }
            conditions_.push_back({condition.mode, parameter, condition.threshold});
        }
        return true;
    };
    // Groups the transitions by source state, keeping the controller's order, which is also their
    // priority. For states A, B, C and transitions A to B, any to C, B to A, A to C, A gets rows 0
    // and 1, B row 2, C none, and the any-state group row 3.
    for (std::size_t s = 0; s < states_.size(); ++s) {
        states_[s].firstTransition = static_cast<int>(transitions_.size());
        for (std::size_t t = 0; t < sources.size(); ++t) {
            if (sources[t] == static_cast<int>(s) && append(controller->transitions[t])) {
                ++states_[s].transitionCount;
            }
        }
    }
    firstAnyStateTransition_ = static_cast<int>(transitions_.size());
    for (const AnimatorTransition& transition : controller->transitions) {
        if (transition.fromAnyState && append(transition)) {
            ++anyStateTransitionCount_;
        }
    }

    if (!states_.empty()) {
        const int initial = IndexByName(controller->states, controller->defaultState);
        // Falls back to the first state when the default is unset or unknown. No fade is begun
        // here.
        Enter(initial >= 0 ? initial : 0, 0.0f);
    }
}

// The first parameter of that name decides. If its type differs the result is null, so setters do
// nothing and getters return false or zero.
const Animator::Parameter* Animator::FindParameter(std::string_view name,
                                                   AnimatorParameterType type) const {
    if (!controller_) {
        return nullptr;
    }
    for (const Parameter& parameter : parameters_) {
        if (parameter.name == name) {
            return parameter.type == type ? &parameter : nullptr;
        }
    }
    return nullptr;
}

Animator::Parameter* Animator::FindParameter(std::string_view name, AnimatorParameterType type) {
    // The cast is sound because this overload runs on a non-const animator, whose parameters are
    // not const either.
    return const_cast<Parameter*>(std::as_const(*this).FindParameter(name, type));
}

bool Animator::HasParameter(std::string_view name) const {
    return ParameterType(name).has_value();
}

std::optional<AnimatorParameterType> Animator::ParameterType(std::string_view name) const {
    if (!controller_) {
        return std::nullopt;
    }
    for (const Parameter& parameter : parameters_) {
        if (parameter.name == name) {
            return parameter.type;
        }
    }
    return std::nullopt;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (Parameter* parameter = FindParameter(name, AnimatorParameterType::Bool)) {
        parameter->boolValue = value;
    }
}

bool Animator::GetBool(std::string_view name) const {
    const Parameter* parameter = FindParameter(name, AnimatorParameterType::Bool);
    return parameter && parameter->boolValue;
}

void Animator::SetFloat(std::string_view name, float value) {
    if (Parameter* parameter = FindParameter(name, AnimatorParameterType::Float)) {
        parameter->floatValue = value;
    }
}

float Animator::GetFloat(std::string_view name) const {
    const Parameter* parameter = FindParameter(name, AnimatorParameterType::Float);
    return parameter ? parameter->floatValue : 0.0f;
}

void Animator::SetInteger(std::string_view name, int value) {
    if (Parameter* parameter = FindParameter(name, AnimatorParameterType::Int)) {
        parameter->intValue = value;
    }
}

int Animator::GetInteger(std::string_view name) const {
    const Parameter* parameter = FindParameter(name, AnimatorParameterType::Int);
    return parameter ? parameter->intValue : 0;
}

// The trigger stays set until a transition that tests it is taken or ResetTrigger clears it.
void Animator::SetTrigger(std::string_view name) {
    if (Parameter* parameter = FindParameter(name, AnimatorParameterType::Trigger)) {
        parameter->boolValue = true;
    }
}

void Animator::ResetTrigger(std::string_view name) {
    if (Parameter* parameter = FindParameter(name, AnimatorParameterType::Trigger)) {
        parameter->boolValue = false;
    }
}

int Animator::FindState(int nameHash) const {
    for (std::size_t i = 0; i < states_.size(); ++i) {
        if (states_[i].nameHash == nameHash) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    // The empty name hashes to 0 but names no state, so it must not mean "the current state".
    if (!state.empty()) {
        Play(StringToHash(state), layer, normalizedTime);
    }
}

// Only layer 0 exists. Hash 0 means the current state, which jumps to the given time, and an
// unknown hash changes nothing.
void Animator::Play(int stateNameHash, int layer, float normalizedTime) {
    if (layer != 0 || !playing()) {
        return;
    }
    if (stateNameHash == 0) {
        poser_.BeginFade();
        normalizedTime_ = normalizedTime;
        return;
    }
    const int state = FindState(stateNameHash);
    if (state >= 0) {
        poser_.BeginFade();
        Enter(state, normalizedTime);
    }
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer != 0 || !playing()) {
        return {};
    }
    const State& state = states_[static_cast<std::size_t>(currentState_)];
    // The time is not wrapped: 2.25 means a quarter of the way through the third round.
    return {state.nameHash, static_cast<float>(normalizedTime_), state.length, state.loop};
}

void Animator::OnEnable() {
    Component::OnEnable();
    poser_.BeginFade();
    // Without a current runtime there is no module to join or leave, so both hooks then skip that
    // step.
    if (Runtime* runtime = Runtime::TryCurrent()) {
        runtime->Module<AnimatorModule>().Add(this);
    }
}

void Animator::OnDisable() {
    Component::OnDisable();
    if (Runtime* runtime = Runtime::TryCurrent()) {
        runtime->Module<AnimatorModule>().Remove(this);
    }
}

// Leaves the fade to the caller: Play and TryTransitions call BeginFade first, while the state and
// time are still the old ones.
void Animator::Enter(int state, float normalizedTime) {
    currentState_ = state;
    normalizedTime_ = normalizedTime;
}

void Animator::Advance(float deltaTime) {
    if (!playing()) {
        return;
    }
    const State& state = states_[static_cast<std::size_t>(currentState_)];
    // In state lengths per second: at speed 1, a state 2 seconds long has a rate of 0.5, so a 0.5
    // second step adds 0.25.
    float rate = speed_ * state.speed * state.inverseLength;
    if (state.speedParameter >= 0) {
        rate *= parameters_[static_cast<std::size_t>(state.speedParameter)].floatValue;
    }
    // Summed in double, so that small frame steps still register after a state has looped for a
    // long time.
    normalizedTime_ += static_cast<double>(deltaTime) * rate;
    // The state's own transitions go before the any-state ones. The pose comes last, so a state
    // entered in this frame already shows, from time 0.
    if (!TryTransitions(state.firstTransition, state.transitionCount, false)) {
        TryTransitions(firstAnyStateTransition_, anyStateTransitionCount_, true);
    }
    poser_.Pose(*transform(), currentState_, normalizedTime_, deltaTime);
}

bool Animator::Holds(const Condition& condition) const {
    // Marks a condition whose parameter is missing or of an unsuitable type.
    if (condition.parameter < 0) {
        return false;
    }
    const Parameter& parameter = parameters_[static_cast<std::size_t>(condition.parameter)];
    // Only the comparing modes use this number; If and IfNot read the bool, where triggers keep
    // their state too.
    const float number = parameter.type == AnimatorParameterType::Float
                             ? parameter.floatValue
                             : static_cast<float>(parameter.intValue);
    switch (condition.mode) {
        case AnimatorConditionMode::If:
            return parameter.boolValue;
        case AnimatorConditionMode::IfNot:
            return !parameter.boolValue;
        case AnimatorConditionMode::Greater:
            return number > condition.threshold;
        case AnimatorConditionMode::Less:
            return number < condition.threshold;
        case AnimatorConditionMode::Equals:
            return number == condition.threshold;
        case AnimatorConditionMode::NotEqual:
            return number != condition.threshold;
    }
    return false;
}

bool Animator::TryTransitions(int first, int count, bool fromAnyState) {
    for (int i = first; i < first + count; ++i) {
        const Transition& transition = transitions_[static_cast<std::size_t>(i)];
        // Without this, an any-state transition whose conditions stay true would restart its
        // target every frame. A state's own transition back to itself is still allowed.
        if (fromAnyState && transition.target == currentState_) {
            continue;
        }
        // Compared with the unwrapped time, so an exit time of 0.9 holds back only the first round
        // of a looping state; from then on it is passed.
        if (transition.hasExitTime && normalizedTime_ < transition.exitTime) {
            continue;
        }
        const auto begin = conditions_.begin() + transition.firstCondition;
        const auto end = begin + transition.conditionCount;
        // True for an empty range, so a transition without conditions waits only for its exit
        // time, if it has one.
        if (!std::all_of(begin, end, [this](const Condition& c) { return Holds(c); })) {
            continue;
        }
        // Triggers are used up only once the transition is certain. One whose transition is still
        // held back, by its exit time or another condition, stays set for a later frame.
        for (auto it = begin; it != end; ++it) {
            if (it->parameter >= 0) {
                Parameter& parameter = parameters_[static_cast<std::size_t>(it->parameter)];
                if (parameter.type == AnimatorParameterType::Trigger) {
                    parameter.boolValue = false;
                }
            }
        }
        poser_.BeginFade();
        Enter(transition.target, 0.0f);
        return true;
    }
    return false;
}

void RegisterAnimator(ComponentRegistry& registry) {
    // The controller is set through SetController, so assigning the property also rebuilds the
    // tables.
    registry.Add<Animator>("Animator")
        .Property("controller", &Animator::controller, &Animator::SetController,
                  "the animator controller asset: parameters, states, transitions")
        .Property("speed", &Animator::speed, &Animator::SetSpeed,
                  "rate the animator plays at; 1 normal")
        .Range(0, 100);
}

}  // namespace engine
