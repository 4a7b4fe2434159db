#pragma once

#include "engine/anim/AnimatorController.h"

namespace testing_support {

// A character controller with the game's parameter vocabulary and a few states, as authored
// content would have: Idle, Walk, Run, Dance and the one-shots Happy and Disappointed, each
// playing the humanoid clip of its name ("Humanoid Run", ...).
engine::AnimatorController* MakeCharacterAnimatorController();

}  // namespace testing_support
