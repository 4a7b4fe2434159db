/*
 * Builds an AnimatorController from JSON. ParseController reads parameters, then states, then
 * transitions, because each step checks its names against what the earlier ones added to the
 * controller. An entry lacking something essential is reported and skipped while the rest are
 * still read; a name that matches nothing only earns a warning, and the entry is kept.
 */
#include "engine/scene/AnimatorControllerAsset.h"

#include "engine/anim/AnimatorController.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/scene/AssetReading.h"
#include "engine/scene/JsonReader.h"

#include <array>
#include <set>

namespace engine {
namespace {

// The spellings accepted for a parameter's "type" in the file.
constexpr std::array<std::pair<const char*, AnimatorParameterType>, 4> kParameterTypes{{
    {"Bool", AnimatorParameterType::Bool},
    {"Float", AnimatorParameterType::Float},
    {"Int", AnimatorParameterType::Int},
    {"Trigger", AnimatorParameterType::Trigger},
}};

constexpr std::array<std::pair<const char*, AnimatorConditionMode>, 6> kModes{{
    {"If", AnimatorConditionMode::If},
    {"IfNot", AnimatorConditionMode::IfNot},
    {"Greater", AnimatorConditionMode::Greater},
    {"Less", AnimatorConditionMode::Less},
    {"Equals", AnimatorConditionMode::Equals},
    {"NotEqual", AnimatorConditionMode::NotEqual},
}};

// Reports an absent key itself, since callers only see an empty result and skip the entry without
// a further message.
std::optional<std::string> RequiredName(JsonReader& entry, std::string_view key) {
    if (!entry.Has(key)) {
        entry.Error("missing '" + std::string(key) + "'");
        return std::nullopt;
    }
    return entry.String(key);
}

void ReadParameter(JsonReader& entry, AnimatorController& controller) {
    if (!entry.ExpectObject({"name", "type", "default"})) {
        return;
    }
    // Name and type are both read before either is judged, so one load reports both problems.
    auto name = RequiredName(entry, "name");
    auto type = ReadName(entry, "type", kParameterTypes);
    if (!entry.Has("type")) {
        entry.Error("missing 'type'");
    }
    if (!name || !type) {
        return;
    }
    // Must look before the new parameter is appended, or it would find itself. A duplicate is
    // still added after the first.
    if (controller.FindParameter(*name)) {
        entry.Child("name").Warning("parameter '" + *name + "' is declared twice; the first wins");
    }
    AnimatorParameter& parameter = controller.parameters.emplace_back();
    parameter.name = *name;
    parameter.type = *type;
    // Without a "default" key the values AnimatorParameter starts with remain.
    if (!entry.Has("default")) {
        return;
    }
    switch (*type) {
        // A trigger keeps its starting value in the same bool as a Bool parameter.
        case AnimatorParameterType::Bool:
        case AnimatorParameterType::Trigger:
            parameter.defaultBool = entry.Bool("default").value_or(false);
            break;
        case AnimatorParameterType::Float:
            parameter.defaultFloat = entry.Float("default").value_or(0.0f);
            break;
        case AnimatorParameterType::Int:
            parameter.defaultInt = entry.Int("default").value_or(0);
            break;
    }
}

// Only the name is required. The state is appended first and then filled in, so each missing
// length, loop or speed falls back to the value AnimatorState itself starts with.
void ReadState(JsonReader& entry, AnimatorController& controller) {
    if (!entry.ExpectObject({"name", "length", "loop", "speed", "speedParameter", "motion"})) {
        return;
    }
    auto name = RequiredName(entry, "name");
    if (!name) {
        return;
    }
    if (controller.FindState(*name)) {
        entry.Child("name").Warning("state '" + *name + "' is declared twice; the first wins");
    }
    AnimatorState& state = controller.states.emplace_back();
    state.name = *name;
    state.length = entry.Float("length").value_or(state.length);
    state.loop = entry.Bool("loop").value_or(state.loop);
    state.speed = entry.Float("speed").value_or(state.speed);
    state.speedParameter = entry.String("speedParameter").value_or("");
    // Clips are looked up by name when the state plays, so content may make them later.
    state.motion = entry.String("motion").value_or("");
    // Only a warning: the state stays in the controller, so transitions may still name it.
    if (state.length <= 0.0f) {
        entry.Child("length").Warning("a state of length <= 0 does not advance");
    }
    if (!state.speedParameter.empty()) {
        // Relies on the parameters having been read already. The name stays in the state even when
        // it does not fit.
        const AnimatorParameter* parameter = controller.FindParameter(state.speedParameter);
        if (!parameter || parameter->type != AnimatorParameterType::Float) {
            entry.Child("speedParameter")
                .Warning("'" + state.speedParameter + "' is not a float parameter; ignored");
        }
    }
}

// Adds to the caller's transition, which is not yet in the controller. The controller is only
// consulted for declared parameters.
void ReadCondition(JsonReader& entry, const AnimatorController& controller,
                   AnimatorTransition& transition) {
    if (!entry.ExpectObject({"mode", "parameter", "threshold"})) {
        return;
    }
    auto mode = ReadName(entry, "mode", kModes);
    auto parameter = RequiredName(entry, "parameter");
    if (!entry.Has("mode")) {
        entry.Error("missing 'mode'");
    }
    if (!mode || !parameter) {
        return;
    }
    // A missing threshold reads as 0. The condition is stored before it is checked, so one that
    // does not fit its parameter, such as a mode meant for numbers on a Bool, still becomes part
    // of the transition.
    transition.conditions.push_back({*mode, *parameter, entry.Float("threshold").value_or(0.0f)});
    const AnimatorParameter* declared = controller.FindParameter(*parameter);
    if (!declared || !ConditionFitsParameter(*mode, declared->type)) {
        entry.Warning("the condition on '" + *parameter +
                      "' never holds: no such parameter, or the mode does not fit it");
    }
}

// Collects everything in a local transition and appends it at the end, so the early returns for a
// missing "from" or "to" leave nothing half built in the controller.
void ReadTransition(JsonReader& entry, AnimatorController& controller) {
    if (!entry.ExpectObject({"from", "fromAnyState", "to", "conditions", "exitTime"})) {
        return;
    }
    AnimatorTransition transition;
    transition.fromAnyState = entry.Bool("fromAnyState").value_or(false);
    if (!transition.fromAnyState) {
        auto from = RequiredName(entry, "from");
        if (!from) {
            return;
        }
        transition.from = *from;
        if (!controller.FindState(*from)) {
            entry.Child("from").Warning("no state '" + *from + "'; the transition never fires");
        }
    } else if (entry.Has("from")) {
        // Reading goes on after this error, so later problems in the entry are reported too; the
        // given "from" is not stored.
        entry.Child("from").Error("a transition from any state names no 'from'");
    }
    auto to = RequiredName(entry, "to");
    if (!to) {
        return;
    }
    transition.to = *to;
    if (!controller.FindState(*to)) {
        entry.Child("to").Warning("no state '" + *to + "'; the transition never fires");
    }
    // Tested by key, so a transition without an exit time keeps AnimatorTransition's own default
    // rather than receiving a 0, which would be a time of its own.
    if (entry.Has("exitTime")) {
        transition.exitTime = entry.Float("exitTime");
    }
    ForEach(entry, "conditions",
            [&](JsonReader& condition) { ReadCondition(condition, controller, transition); });
    controller.transitions.push_back(std::move(transition));
}

// Returns null only when the document itself is not an acceptable object. Otherwise a controller
// comes back, even if some entries were skipped, with the problems left in the reader.
std::unique_ptr<DataAsset> ParseController(JsonReader& reader) {
    if (!reader.ExpectObject(
            {"type", "name", "defaultState", "parameters", "states", "transitions"})) {
        return nullptr;
    }
    auto controller = std::make_unique<AnimatorController>();
    // Keep these three passes in this order: with transitions read before states, every "from" and
    // "to" would be warned about as unknown.
    ForEach(reader, "parameters",
            [&controller](JsonReader& entry) { ReadParameter(entry, *controller); });
    ForEach(reader, "states", [&controller](JsonReader& entry) { ReadState(entry, *controller); });
    ForEach(reader, "transitions",
            [&controller](JsonReader& entry) { ReadTransition(entry, *controller); });
    // Checked last, once all states are known. Leaving the key out is allowed and gives an empty
    // name without a warning.
    controller->defaultState = reader.String("defaultState").value_or("");
    if (!controller->defaultState.empty() && !controller->FindState(controller->defaultState)) {
        reader.Child("defaultState")
            .Warning("no state '" + controller->defaultState + "'; the first state plays");
    }
    return controller;
}

}  // namespace

// Ties the kind name "AnimatorController" to the parser above, which has no other way in from
// outside, being in the unnamed namespace.
void RegisterAnimatorControllerAsset(ComponentRegistry& registry) {
    registry.AddAssetKind<AnimatorController>("AnimatorController", ParseController);
}

}  // namespace engine
