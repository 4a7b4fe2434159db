#pragma once

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/StageLoader.h"
#include "game/ragdoll/RagdollWalker.h"

#include <string>

namespace walker_testing {

// A pelvis over two thighs, each thigh jointed to the pelvis to turn about its local z axis (the
// walker's default raising axis) by up to `highTwistLimit` below its start-up angle. The pelvis
// is held in place; no feet, so the walker only raises thighs.
struct ThighRig {
    game::RagdollWalker* walker = nullptr;
    engine::Rigidbody* leftHip = nullptr;
    engine::Rigidbody* rightHip = nullptr;
};
ThighRig MakeThighRig(float startAngleZ, float highTwistLimit);

// A weightless pelvis and two loose feet (children of the root, not of the pelvis), nothing
// jointed, for the pelvis's own moves. The pelvis takes `pelvisRotation`; the walker keeps its
// default axes unless told otherwise.
struct PelvisRig {
    game::RagdollWalker* walker = nullptr;
    engine::Rigidbody* pelvis = nullptr;
    engine::Rigidbody* leftFoot = nullptr;
    engine::Rigidbody* rightFoot = nullptr;
};
PelvisRig MakePelvisRig(const engine::Quat& pelvisRotation, const engine::Vec3& pelvisAt);

// The pelvis rotation under which the walker's default axes face world forward (+z) with the
// right side toward +x: local up points forward and local back to the right.
engine::Quat DefaultAxesFacingForward();

// The humanoid ragdoll template (content/templates), loaded into the current runtime.
engine::StageLoadResult LoadHumanoidTemplate();

// A copy of the humanoid ragdoll template with a RagdollWalker for its rig in place of the plain
// switch: facing +z turned by `yaw` degrees, its pelvis held at its height and frozen against
// turning by physics from the start, as a designer sets up a walker.
game::RagdollWalker* MakeHumanoidWalker(const engine::StageLoadResult& stage,
                                        const engine::Vec3& position, float yaw);

// A bone of a body by its path below the root ("Pelvis/LeftUpperLeg").
engine::Rigidbody* Bone(const engine::Component& root, const std::string& path);

// A static box of ground, its top at y = 0.
void AddGround();

// Horizontal distance between two points.
float Flat(const engine::Vec3& a, const engine::Vec3& b);

}  // namespace walker_testing
