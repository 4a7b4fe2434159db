#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/character/HumanoidSkeleton.h"

#include <array>
#include <string_view>

namespace engine {
class ComponentRegistry;
class Transform;
}  // namespace engine

namespace game {

struct HumanoidLook;

// Makes its object a humanoid character standing on the object's origin, facing +z, about 1.8 m
// tall. At Awake it makes sure the ragdoll template's 13 bones exist under the object (bones
// already there, such as the template's, are kept; missing ones are made), hangs simple shapes
// on them in one of the HumanoidLooks(), adds a blob shadow at the feet and makes sure the
// procedural humanoid clips exist, so that an Animator above the bones can pose them.
//
// Every body shares a few unit meshes and one material per palette colour (HumanoidParts), so a
// crowd draws in a few instanced calls. The shapes are child objects of the bones whose names
// start with kPartPrefix; a body that wakes up with such parts (a copy of a live body) replaces
// them and puts its bones back in the T-pose, so that its animator starts from the same rest pose
// as any other body's rather than from the pose the original was caught in.
class HumanoidBody : public engine::Component {
public:
    static constexpr std::string_view kPartPrefix = "Look ";
    static constexpr float kShadowRadius = 0.35f;

    // Index into HumanoidLooks(), wrapped into range; negative: chosen from the game's Random at
    // Awake. Holds the index in use after Awake, so that a copy of a live body looks the same.
    int variant = -1;
    // Adds an engine::BlobShadow to the object at Awake unless it has one.
    bool blobShadow = true;

    // Empty before Awake.
    engine::Transform* bone(HumanoidBone which) const;
    const HumanoidLook& look() const;

    void Awake() override;

private:
    // True when there were parts: the object is a copy of a live body.
    bool ClearParts();
    void HangParts(const HumanoidLook& look);

    std::array<engine::Ref<engine::Transform>, kHumanoidBoneCount> _bones;
};

// Registers the component ("variant", "blobShadow") for stage files.
void RegisterHumanoidBody(engine::ComponentRegistry& registry);

}  // namespace game
