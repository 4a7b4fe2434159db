/*
 * Defines the bone table and finds or creates those bones under a body's root. EnsureHumanoidBones
 * walks the table once, so a parent is resolved before its children need it, and a repeated call
 * reuses what the first one made.
 */
#include "game/character/HumanoidSkeleton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace game {
namespace {

constexpr std::array<HumanoidBoneLayout, kHumanoidBoneCount> kBones{{
    {"Pelvis", -1, {0.0f, 1.0f, 0.0f}},
    {"Spine", 0, {0.0f, 0.1f, 0.0f}},
    {"Head", 1, {0.0f, 0.42f, 0.0f}},
    {"LeftUpperArm", 1, {-0.2f, 0.35f, 0.0f}},
    {"LeftLowerArm", 3, {-0.28f, 0.0f, 0.0f}},
    {"RightUpperArm", 1, {0.2f, 0.35f, 0.0f}},
    {"RightLowerArm", 5, {0.28f, 0.0f, 0.0f}},
    {"LeftUpperLeg", 0, {-0.1f, -0.1f, 0.0f}},
    {"LeftLowerLeg", 7, {0.0f, -0.43f, 0.0f}},
    {"LeftFoot", 8, {0.0f, -0.4f, 0.0f}},
    {"RightUpperLeg", 0, {0.1f, -0.1f, 0.0f}},
    {"RightLowerLeg", 10, {0.0f, -0.43f, 0.0f}},
    {"RightFoot", 11, {0.0f, -0.4f, 0.0f}},
}};

// The first match wins and `root` itself is not tested, so another descendant named like a bone
// could be taken for it.
engine::Transform* FindBone(const engine::Transform& root, std::string_view name) {
    for (engine::Transform* child : root.children()) {
        if (child->gameObject()->IsMarkedForDestroy()) {
            continue;
        }
        if (child->gameObject()->name() == name) {
            return child;
        }
        if (engine::Transform* found = FindBone(*child, name)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

const HumanoidBoneLayout& BoneLayout(HumanoidBone bone) {
    return kBones[static_cast<std::size_t>(bone)];
}

HumanoidBones EnsureHumanoidBones(engine::Transform& root) {
    HumanoidBones bones{};
    for (std::size_t i = 0; i < kBones.size(); ++i) {
        const HumanoidBoneLayout& layout = kBones[i];
        bones[i] = FindBone(root, layout.name);
        if (bones[i]) {
            continue;
        }
        // Already filled in: LeftFoot, row 9, hangs from row 8.
        engine::Transform* parent =
            layout.parent < 0 ? &root : bones[static_cast<std::size_t>(layout.parent)];
        engine::GameObject* made =
            root.gameObject()->scene()->CreateGameObject(std::string(layout.name), parent);
        made->SetLayer(root.gameObject()->layer());
        made->transform()->SetLocalPosition(layout.position);
        bones[i] = made->transform();
    }
    return bones;
}

}  // namespace game
