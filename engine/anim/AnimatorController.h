#pragma once

#include "engine/core/DataAsset.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AnimatorParameterType { Bool, Float, Int, Trigger };

// A named value that game code writes and transitions test. Only the default matching `type`
// is used; a trigger's default is `defaultBool`.
struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    bool defaultBool = false;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
};

// If / IfNot test bools and triggers; Greater / Less test floats and ints; Equals / NotEqual
// test ints.
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

// One test on a parameter. A condition naming an unknown parameter, or whose mode does not fit
// the parameter's type, never holds, so broken content keeps the animator where it is.
// Whether a condition of this mode can test a parameter of this type.
bool ConditionFitsParameter(AnimatorConditionMode mode, AnimatorParameterType type);

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;
    // Compared with the parameter's value (ints are compared as floats).
    float threshold = 0.0f;

    static AnimatorCondition If(std::string parameter);
    static AnimatorCondition IfNot(std::string parameter);
    static AnimatorCondition Greater(std::string parameter, float threshold);
    static AnimatorCondition Less(std::string parameter, float threshold);
    static AnimatorCondition Equals(std::string parameter, int value);
    static AnimatorCondition NotEqual(std::string parameter, int value);
};

// A clip slot of the state machine: its timing, and the clip that poses the bones meanwhile.
struct AnimatorState {
    std::string name;
    // The AnimationClip played in this state, by name; empty poses nothing. The clip's own
    // length and loop flag shape the pose, this state's length and speed its pace.
    std::string motion;
    // Seconds per pass at rate 1; must be > 0 (a state with length <= 0 does not advance).
    float length = 1.0f;
    bool loop = true;
    float speed = 1.0f;
    // A float parameter whose value multiplies the playback rate; empty or unknown = none.
    std::string speedParameter;
};

// Fires when every condition holds and, with an exit time, once the source state's normalized
// time has reached it (compared with the whole value, loops included).
struct AnimatorTransition {
    // Ignored when `fromAnyState` is set.
    std::string from;
    bool fromAnyState = false;
    std::string to;
    std::vector<AnimatorCondition> conditions;
    std::optional<float> exitTime;
};

// An authored state machine, built in code or loaded from content. Animators take a snapshot of
// it in Animator::SetController, so later edits reach an animator only when it is set again.
//
// Lenient by design, for a stage linter to report: duplicate parameter or state names resolve
// to the first; transitions naming an unknown state never fire; an empty or unknown
// `defaultState` means the first state.
class AnimatorController : public DataAsset {
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState;

    // The Add helpers return the new entry, valid until the next Add of the same kind.
    AnimatorParameter& AddBool(std::string name, bool defaultValue = false);
    AnimatorParameter& AddFloat(std::string name, float defaultValue = 0.0f);
    AnimatorParameter& AddInt(std::string name, int defaultValue = 0);
    AnimatorParameter& AddTrigger(std::string name);
    // The first state added becomes the default state unless one is named already.
    AnimatorState& AddState(std::string name, float length, bool loop,
                            std::string speedParameter = "", std::string motion = "");
    AnimatorTransition& AddTransition(std::string from, std::string to,
                                      std::vector<AnimatorCondition> conditions = {},
                                      std::optional<float> exitTime = std::nullopt);
    // From whichever state is current; never re-enters the state it leads to.
    AnimatorTransition& AddAnyStateTransition(std::string to,
                                              std::vector<AnimatorCondition> conditions = {},
                                              std::optional<float> exitTime = std::nullopt);

    // The first entry with this name, or none.
    const AnimatorParameter* FindParameter(std::string_view name) const;
    const AnimatorState* FindState(std::string_view name) const;
};

}  // namespace engine
