#pragma once

#include "engine/anim/AnimatorController.h"

namespace testing_support {

// A character controller with the game's parameter vocabulary and a few states, as authored
// content would have: Idle, Walk, Run and the one-shots Happy and Disappointed.
engine::AnimatorController* MakeCharacterAnimatorController();

}  // namespace testing_support
