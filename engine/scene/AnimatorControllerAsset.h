#pragma once

namespace engine {

class ComponentRegistry;

// Registers the "AnimatorController" asset kind of stage files:
//   {"type": "AnimatorController", "name": "Runner", "defaultState": "Idle",
//    "parameters": [{"name": "isWalking", "type": "Bool", "default": false}],
//    "states": [{"name": "Idle", "length": 2, "loop": true, "speed": 1, "speedParameter": "",
//                "motion": "Humanoid Idle"}],
//    "transitions": [{"from": "Idle", "to": "Walk", "exitTime": 0.9,
//                     "conditions": [{"mode": "If", "parameter": "isWalking"}]},
//                    {"fromAnyState": true, "to": "Idle", "conditions": []}]}
// Content the animator tolerates but ignores (duplicate names, unknown states or parameters,
// conditions that do not fit their parameter) is reported as warnings.
void RegisterAnimatorControllerAsset(ComponentRegistry& registry);

}  // namespace engine
