#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/character/HumanoidSkeleton.h"

#include <array>

namespace engine {
class ComponentRegistry;
class Transform;
}  // namespace engine

namespace game {

struct HumanoidLook;

// Makes its object a humanoid character standing on the object's origin, facing +z, about 1.8 m
// tall. At Awake it makes sure the ragdoll template's 13 bones exist under the object (bones
// already there, such as the template's, are kept; missing ones are made), dresses them in one of
// the HumanoidLooks() with a SkinnedMeshRenderer on the object, adds a blob shadow at the feet and
// makes sure the procedural humanoid clips exist, so that an Animator above the bones can pose
// them.
//
// The look is one figure mesh per look whose pieces follow their bones (HumanoidParts), drawn
// with one shared material per palette colour, so a crowd draws in a few instanced calls and a
// frame reads 13 bone matrices per body rather than a transform per piece. A body that wakes up
// with a SkinnedMeshRenderer already dressed (a copy of a live body) puts its bones back in the
// T-pose, so that its animator starts from the same rest pose as any other body's rather than
// from the pose the original was caught in.
class HumanoidBody : public engine::Component {
public:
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
    void Dress(const HumanoidLook& look);

    std::array<engine::Ref<engine::Transform>, kHumanoidBoneCount> _bones;
};

// Registers the component ("variant", "blobShadow") for stage files.
void RegisterHumanoidBody(engine::ComponentRegistry& registry);

}  // namespace game
