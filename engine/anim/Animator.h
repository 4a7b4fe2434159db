#pragma once

#include "engine/anim/AnimatorController.h"
#include "engine/anim/BonePoser.h"
#include "engine/core/Component.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AnimatorModule;
class ComponentRegistry;

// Where layer 0 of an animator stands. The default value (nameHash 0) means nothing plays.
struct AnimatorStateInfo {
    int nameHash = 0;
    // Passes through the state: grows without bound, its integer part counting loops. A state
    // that does not loop keeps growing past 1 and is left only by a transition.
    float normalizedTime = 0.0f;
    float length = 0.0f;
    bool loop = false;

    // False for the default value, whatever the name.
    bool IsName(std::string_view name) const;
};

// Plays an AnimatorController's state machine on one layer: game code writes named parameters
// and reads or sets the current state, and the current state's motion poses the bones under the
// animator's object (see BonePoser: bones by name, relative to their rest poses).
//
// The AnimatorModule advances live animators once per frame in FramePhase::Animation, and only
// there are transitions evaluated: a parameter write takes effect at the next update. An update
// runs no clock and no randomness, so equal inputs give equal states and poses. After advancing,
// the bones take the current state's pose at normalized time × clip length, so the state's rate
// (speed, speedParameter) paces the clip. A change of state, a jump in time through Play and a
// re-enabled animator cross-fade from the bones' pose of that moment over
// BonePoser::kCrossFadeSeconds. A disabled animator writes nothing, so other systems (ragdoll
// physics) may move the bones meanwhile.
//
// Parameters are matched by name and type: writing or reading an unknown name or with the wrong
// type does nothing or returns the type's zero, silently (use HasParameter to check content).
class Animator : public Component {
public:
    // FNV-1a of the name, stable across runs and platforms; never 0 for a non-empty name. Hash 0
    // (also that of the empty name) stands for the current state in Play.
    static constexpr int StringToHash(std::string_view name);

    // Takes a snapshot of the controller, resets every parameter to its default and enters the
    // default state at time 0, even when the controller is the one already set. Without a
    // controller (or once it is destroyed) nothing plays and every query gives defaults. The
    // bones are bound anew at the next update; those bound before keep their rest poses.
    void SetController(AnimatorController* controller);
    AnimatorController* controller() const { return controller_.get(); }

    bool HasParameter(std::string_view name) const;
    std::optional<AnimatorParameterType> ParameterType(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    // A trigger stays set until a firing transition that tests it consumes it, or until reset.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);

    // Enters the state at once, at `normalizedTime`, without evaluating transitions; a query
    // right after sees it. An unknown state, a layer other than 0 or no controller: nothing.
    void Play(std::string_view state, int layer = 0, float normalizedTime = 0.0f);
    // Hash 0 keeps the current state and only sets its normalized time.
    void Play(int stateNameHash, int layer = 0, float normalizedTime = 0.0f);

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;

    // Multiplies every state's playback rate; negative rates run time backwards.
    float speed() const { return speed_; }
    void SetSpeed(float speed) { speed_ = speed; }

    // Looks for the bones again at the next update, for bones added under the object after the
    // animator first posed.
    void Rebind() { poser_.Rebind(); }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AnimatorModule;

    struct Parameter {
        std::string name;
        AnimatorParameterType type;
        bool boolValue;
        float floatValue;
        int intValue;
    };
    struct State {
        int nameHash;
        float length;
        float inverseLength;
        float speed;
        int speedParameter;  // -1: none
        int firstTransition;
        int transitionCount;
        bool loop;
    };
    struct Condition {
        AnimatorConditionMode mode;
        int parameter;  // -1: never holds
        float threshold;
    };
    struct Transition {
        int target;
        int firstCondition;
        int conditionCount;
        bool hasExitTime;
        float exitTime;
    };

    bool playing() const { return currentState_ >= 0 && controller_; }
    const Parameter* FindParameter(std::string_view name, AnimatorParameterType type) const;
    Parameter* FindParameter(std::string_view name, AnimatorParameterType type);
    int FindState(int nameHash) const;
    void Enter(int state, float normalizedTime);
    void Advance(float deltaTime);
    bool Holds(const Condition& condition) const;
    // Fires the first transition that may; false when none does.
    bool TryTransitions(int first, int count, bool fromAnyState);

    Ref<AnimatorController> controller_;
    std::vector<Parameter> parameters_;
    std::vector<State> states_;
    // Grouped by source state in declaration order, any-state ones last.
    std::vector<Transition> transitions_;
    std::vector<Condition> conditions_;
    int firstAnyStateTransition_ = 0;
    int anyStateTransitionCount_ = 0;
    int currentState_ = -1;
    // Double so that long-running loops keep their sub-frame precision.
    double normalizedTime_ = 0.0;
    float speed_ = 1.0f;
    int moduleSlot_ = -1;
    BonePoser poser_;
};

// Registers Animator for stage files: "controller" (an AnimatorController asset) and "speed".
void RegisterAnimator(ComponentRegistry& registry);

constexpr int Animator::StringToHash(std::string_view name) {
    if (name.empty()) {
        return 0;
    }
    std::uint32_t hash = 2166136261u;
    for (char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return static_cast<int>(hash == 0 ? 1u : hash);
}

}  // namespace engine
