#include "support/CharacterAnimator.h"

using engine::AnimatorCondition;

namespace testing_support {

engine::AnimatorController* MakeCharacterAnimatorController() {
    auto* controller = engine::DataAssets::Create<engine::AnimatorController>();
    for (const char* name : {"isWalking", "isRunning", "isTexting", "isDancing", "isWaving",
                             "isPunching_Left", "isPunching_Right", "isBiting", "isDead", "isDead2",
                             "isKicking", "isSwinging", "isDull", "isHappy", "isDisappointed"}) {
        controller->AddBool(name);
    }
    for (const char* name : {"RunMultiplier", "WalkMultiplier", "DanceMultiplier"}) {
        controller->AddFloat(name, 1.0f);
    }
    controller->AddState("Idle", 2.0f, true);
    controller->AddState("Walk", 1.0f, true, "WalkMultiplier");
    controller->AddState("Run", 0.8f, true, "RunMultiplier");
    controller->AddState("Happy", 1.0f, false);
    controller->AddState("Disappointed", 1.0f, false);
    controller->defaultState = "Idle";
    controller->AddAnyStateTransition("Happy", {AnimatorCondition::If("isHappy")});
    controller->AddAnyStateTransition("Disappointed", {AnimatorCondition::If("isDisappointed")});
    controller->AddTransition("Happy", "Idle", {}, 1.0f);
    controller->AddTransition("Disappointed", "Idle", {}, 1.0f);
    controller->AddTransition("Idle", "Walk", {AnimatorCondition::If("isWalking")});
    controller->AddTransition("Idle", "Run", {AnimatorCondition::If("isRunning")});
    controller->AddTransition("Walk", "Idle", {AnimatorCondition::IfNot("isWalking")});
    controller->AddTransition("Run", "Idle", {AnimatorCondition::IfNot("isRunning")});
    return controller;
}

}  // namespace testing_support
