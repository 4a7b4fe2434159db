/*
 * Builds the character when the component wakes and answers which look and bones it has. Awake
 * runs in a fixed order: clips, look, bones, clothing, shadow, and last the rebind of an animator
 * found on the object or above it. Dress hands the renderer the bones stored just before, so it
 * cannot run earlier.
 */
#include "game/character/HumanoidBody.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/character/HumanoidClips.h"
#include "game/character/HumanoidLooks.h"
#include "game/character/HumanoidParts.h"

#include <vector>

namespace game {

engine::Transform* HumanoidBody::bone(HumanoidBone which) const {
    return _bones[static_cast<std::size_t>(which)].get();
}

const HumanoidLook& HumanoidBody::look() const {
    const auto looks = HumanoidLooks();
    // A negative variant reads as look 0, so this also works before Awake has chosen one. Larger
    // values wrap: with six looks, 7 gives 1.
    return looks[static_cast<std::size_t>(variant < 0 ? 0 : variant) % looks.size()];
}

void HumanoidBody::Awake() {
    Component::Awake();
    EnsureHumanoidClips();
    const int count = static_cast<int>(HumanoidLooks().size());
    variant = variant < 0 ? engine::Random::Range(0, count) : variant % count;

    const HumanoidBones bones = EnsureHumanoidBones(*transform());
    for (std::size_t i = 0; i < bones.size(); ++i) {
        _bones[i] = bones[i];
    }
    // This test has to come before Dress, which puts a mesh on the renderer and would make a fresh
    // body look like a copy.
    const auto* dressed = GetComponent<engine::SkinnedMeshRenderer>();
    if (dressed && dressed->sharedMesh()) {
        for (std::size_t i = 0; i < _bones.size(); ++i) {
            engine::Transform* bone = _bones[i].get();
            bone->SetLocalPosition(BoneLayout(static_cast<HumanoidBone>(i)).position);
            bone->SetLocalRotation(engine::math::Identity());
        }
    }
    Dress(look());

    if (blobShadow && !GetComponent<engine::BlobShadow>()) {
        auto* shadow = gameObject()->AddComponent<engine::BlobShadow>();
        // The radius follows the look's build, so a broader figure casts a wider shadow. A shadow
        // already on the object keeps its own radius.
        shadow->radius = kShadowRadius * look().build;
        shadow->SetDontSave(true);
    }
    // An animator that already posed found none of the bones made here.
    if (auto* animator = GetComponentInParent<engine::Animator>(true)) {
        animator->Rebind();
    }
}

void HumanoidBody::Dress(const HumanoidLook& look) {
    auto* renderer = GetComponent<engine::SkinnedMeshRenderer>();
    if (!renderer) {
        renderer = gameObject()->AddComponent<engine::SkinnedMeshRenderer>();
        renderer->SetDontSave(true);
    }
    std::vector<engine::Material*> materials;
    // FigureFor returns the mesh and fills the material list as well, so the materials can be set
    // only after this call.
    renderer->SetSharedMesh(
        engine::Runtime::Current().Module<HumanoidParts>().FigureFor(look, materials));
    renderer->SetSharedMaterials(materials);
    renderer->bones.assign(_bones.begin(), _bones.end());
}

void RegisterHumanoidBody(engine::ComponentRegistry& registry) {
    registry.Add<HumanoidBody>("HumanoidBody")
        .Field("variant", &HumanoidBody::variant,
               "look: 0 Runner, 1 Cap, 2 Ponytail, 3 Stocky, 4 Hoodie, 5 Zombie; wraps; negative: "
               "random")
        .Field("blobShadow", &HumanoidBody::blobShadow,
               "add a BlobShadow at the feet unless the object has one");
}

}  // namespace game
