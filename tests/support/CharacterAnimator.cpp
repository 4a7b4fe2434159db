/*
 * Builds a small animation state machine in code and hands it back ready for an Animator.
 * Parameters are added first, then the states that name some of them as speed multipliers, then
 * the transitions whose conditions test them. Each call creates a new controller asset, so changes
 * to one do not reach another.
 */
#include "support/CharacterAnimator.h"

#include "game/character/HumanoidClips.h"

#include <string>

using engine::AnimatorCondition;
namespace clips = game::humanoid_clips;

namespace testing_support {

engine::AnimatorController* MakeCharacterAnimatorController() {
    auto* controller = engine::DataAssets::Create<engine::AnimatorController>();
    // Only isWalking, isRunning, isDancing, isHappy and isDisappointed drive a transition below;
    // the other ten are declared so that code setting them finds them.
    for (const char* name : {"isWalking", "isRunning", "isTexting", "isDancing", "isWaving",
                             "isPunching_Left", "isPunching_Right", "isBiting", "isDead", "isDead2",
                             "isKicking", "isSwinging", "isDull", "isHappy", "isDisappointed"}) {
        controller->AddBool(name);
    }
    for (const char* name : {"RunMultiplier", "WalkMultiplier", "DanceMultiplier"}) {
        controller->AddFloat(name, 1.0f);
    }
    controller->AddState("Idle", 2.0f, true, "", std::string(clips::kIdle));
    controller->AddState("Walk", 1.0f, true, "WalkMultiplier", std::string(clips::kWalk));
    controller->AddState("Run", 0.8f, true, "RunMultiplier", std::string(clips::kRun));
    controller->AddState("Dance", 1.2f, true, "DanceMultiplier", std::string(clips::kDance));
    controller->AddState("Happy", 1.0f, false, "", std::string(clips::kHappy));
    controller->AddState("Disappointed", 1.0f, false, "", std::string(clips::kDisappointed));
    controller->defaultState = "Idle";
    // These three can start from whichever state is playing, so Walk or Run needs no transition of
    // its own to them.
    controller->AddAnyStateTransition("Dance", {AnimatorCondition::If("isDancing")});
    controller->AddAnyStateTransition("Happy", {AnimatorCondition::If("isHappy")});
    controller->AddAnyStateTransition("Disappointed", {AnimatorCondition::If("isDisappointed")});
    // The one-shots return to Idle without a condition, so no parameter has to be cleared first.
    controller->AddTransition("Happy", "Idle", {}, 1.0f);
    controller->AddTransition("Disappointed", "Idle", {}, 1.0f);
    // Walk and Run are linked only through Idle: going from one to the other takes two
    // transitions.
    controller->AddTransition("Idle", "Walk", {AnimatorCondition::If("isWalking")});
    controller->AddTransition("Idle", "Run", {AnimatorCondition::If("isRunning")});
    controller->AddTransition("Walk", "Idle", {AnimatorCondition::IfNot("isWalking")});
    controller->AddTransition("Run", "Idle", {AnimatorCondition::IfNot("isRunning")});
    controller->AddTransition("Dance", "Idle", {AnimatorCondition::IfNot("isDancing")});
    return controller;
}

}  // namespace testing_support
