/*
 * Builds an animator's state machine as plain lists of parameters, states and transitions that
 * refer to one another by name. The Add helpers append without checking those names, so a
 * transition may be added before the states it connects. The condition factories pair a mode with
 * its threshold, and ConditionFitsParameter decides which parameter types a mode can test. Lookups
 * scan their list from the front.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>

namespace engine {

bool ConditionFitsParameter(AnimatorConditionMode mode, AnimatorParameterType type) {
    switch (mode) {
        case AnimatorConditionMode::If:
        case AnimatorConditionMode::IfNot:
            return type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
        case AnimatorConditionMode::Greater:
        case AnimatorConditionMode::Less:
            return type == AnimatorParameterType::Float || type == AnimatorParameterType::Int;
        // Floats fit neither equality mode, so a float parameter can only be tested with Greater
        // or Less.
        case AnimatorConditionMode::Equals:
        case AnimatorConditionMode::NotEqual:
            return type == AnimatorParameterType::Int;
    }
    // Reached only by a value outside the enumerators, which fits no parameter.
    return false;
}

AnimatorCondition AnimatorCondition::If(std::string parameter) {
    return {AnimatorConditionMode::If, std::move(parameter), 0.0f};
}

AnimatorCondition AnimatorCondition::IfNot(std::string parameter) {
    return {AnimatorConditionMode::IfNot, std::move(parameter), 0.0f};
}

AnimatorCondition AnimatorCondition::Greater(std::string parameter, float threshold) {
    return {AnimatorConditionMode::Greater, std::move(parameter), threshold};
}

AnimatorCondition AnimatorCondition::Less(std::string parameter, float threshold) {
    return {AnimatorConditionMode::Less, std::move(parameter), threshold};
}

// The value is stored as a float, which holds every whole number up to 16777216 in magnitude
// exactly; 16777217 would become 16777216.
AnimatorCondition AnimatorCondition::Equals(std::string parameter, int value) {
    return {AnimatorConditionMode::Equals, std::move(parameter), static_cast<float>(value)};
}

AnimatorCondition AnimatorCondition::NotEqual(std::string parameter, int value) {
    return {AnimatorConditionMode::NotEqual, std::move(parameter), static_cast<float>(value)};
}

AnimatorParameter& AnimatorController::AddBool(std::string name, bool defaultValue) {
    AnimatorParameter& added = parameters.emplace_back();
    added.name = std::move(name);
    added.type = AnimatorParameterType::Bool;
    added.defaultBool = defaultValue;
    return added;
}

AnimatorParameter& AnimatorController::AddFloat(std::string name, float defaultValue) {
    AnimatorParameter& added = parameters.emplace_back();
    added.name = std::move(name);
    added.type = AnimatorParameterType::Float;
    added.defaultFloat = defaultValue;
    return added;
}

AnimatorParameter& AnimatorController::AddInt(std::string name, int defaultValue) {
    AnimatorParameter& added = parameters.emplace_back();
    added.name = std::move(name);
    added.type = AnimatorParameterType::Int;
    added.defaultInt = defaultValue;
    return added;
}

// The default stays false, so the trigger starts unset unless the caller changes defaultBool on
// the returned entry.
AnimatorParameter& AnimatorController::AddTrigger(std::string name) {
    AnimatorParameter& added = parameters.emplace_back();
    added.name = std::move(name);
    added.type = AnimatorParameterType::Trigger;
    return added;
}

AnimatorState& AnimatorController::AddState(std::string name, float length, bool loop,
                                            std::string speedParameter, std::string motion) {
    // Must copy the name before it is moved into the new state below. Adding "Idle" and then "Run"
    // to an empty controller leaves "Idle" as the default.
    if (defaultState.empty()) {
        defaultState = name;
    }
    AnimatorState& added = states.emplace_back();
    added.name = std::move(name);
    added.length = length;
    added.loop = loop;
    added.speedParameter = std::move(speedParameter);
    added.motion = std::move(motion);
    return added;
}

// The exit time counts passes, not seconds: 1.5 on a source state of length 2 at rate 1 is reached
// after 3 seconds. Without one, the conditions alone decide.
AnimatorTransition& AnimatorController::AddTransition(std::string from, std::string to,
                                                      std::vector<AnimatorCondition> conditions,
                                                      std::optional<float> exitTime) {
    AnimatorTransition& added = transitions.emplace_back();
    added.from = std::move(from);
    added.to = std::move(to);
    added.conditions = std::move(conditions);
    added.exitTime = exitTime;
    return added;
}

AnimatorTransition& AnimatorController::AddAnyStateTransition(
    std::string to, std::vector<AnimatorCondition> conditions, std::optional<float> exitTime) {
    AnimatorTransition& added = AddTransition("", std::move(to), std::move(conditions), exitTime);
    // This flag, not the empty source name, is what marks the transition as leaving from any
    // state.
    added.fromAnyState = true;
    return added;
}

// The pointer leads into the vector, so adding a parameter may invalidate it.
const AnimatorParameter* AnimatorController::FindParameter(std::string_view name) const {
    auto it = std::find_if(parameters.begin(), parameters.end(),
                           [name](const AnimatorParameter& p) { return p.name == name; });
    return it == parameters.end() ? nullptr : &*it;
}

// As with parameters, the result must not be kept across a later AddState.
const AnimatorState* AnimatorController::FindState(std::string_view name) const {
    auto it = std::find_if(states.begin(), states.end(),
                           [name](const AnimatorState& s) { return s.name == name; });
    return it == states.end() ? nullptr : &*it;
}

}  // namespace engine
