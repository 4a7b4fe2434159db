#pragma once

namespace game {

// Adds the game's lint rules to engine::LintStage (once; later calls do nothing). A stage with
// objects on the "Road" layer is one the game plays, and the linter warns when it lacks
// - an enabled Camera on an active object tagged "MainCamera" (nothing would be drawn),
// - a runner: a RunCharacterController on an object tagged "Player" (nothing to play),
// - a finish line: a trigger collider on an object tagged "FinishPoint" (it cannot be cleared).
// It also warns about a follower whose slot, placed from its target's start, is off the road,
// and about a horde (ZombiGenerator) whose laid-out zombies would not all stand on it: the road
// boxes and road meshes of game/RoadFootprint.h; a stage with road pieces of another shape is not
// measured.
void RegisterStageRules();

}  // namespace game
