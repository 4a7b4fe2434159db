#pragma once

#include "engine/math/Math.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace engine {
class Transform;
}

namespace game {

// The bones of a humanoid body, the same as those of the ragdoll template, parents first.
enum class HumanoidBone {
    Pelvis,
    Spine,
    Head,
    LeftUpperArm,
    LeftLowerArm,
    RightUpperArm,
    RightLowerArm,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
};

inline constexpr std::size_t kHumanoidBoneCount = 13;

// A bone's name, its parent bone (none for the pelvis, which hangs from the body's root) and its
// position relative to that parent in the body's T-pose: 1.8 m tall, feet at y 0, facing +z, the
// left side toward -x.
struct HumanoidBoneLayout {
    std::string_view name;
    int parent;  // index of the parent bone; -1: the body's root
    engine::Vec3 position;
};

const HumanoidBoneLayout& BoneLayout(HumanoidBone bone);
inline std::string_view BoneName(HumanoidBone bone) {
    return BoneLayout(bone).name;
}

using HumanoidBones = std::array<engine::Transform*, kHumanoidBoneCount>;

// Gives `root` the humanoid bone hierarchy: each bone found by name among its descendants (depth
// first, passing over subtrees marked for destruction) is kept as it is; a missing one is made as
// a plain object under its parent bone at the T-pose position, on the root's layer.
HumanoidBones EnsureHumanoidBones(engine::Transform& root);

}  // namespace game
