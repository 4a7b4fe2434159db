#include "game/character/HumanoidBody.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/character/HumanoidClips.h"
#include "game/character/HumanoidFigure.h"
#include "game/character/HumanoidLooks.h"
#include "game/character/HumanoidParts.h"

#include <string>

namespace game {

engine::Transform* HumanoidBody::bone(HumanoidBone which) const {
    return _bones[static_cast<std::size_t>(which)].get();
}

const HumanoidLook& HumanoidBody::look() const {
    const auto looks = HumanoidLooks();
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
    if (ClearParts()) {
        for (std::size_t i = 0; i < _bones.size(); ++i) {
            engine::Transform* bone = _bones[i].get();
            bone->SetLocalPosition(BoneLayout(static_cast<HumanoidBone>(i)).position);
            bone->SetLocalRotation(engine::math::Identity());
        }
    }
    HangParts(look());

    if (blobShadow && !GetComponent<engine::BlobShadow>()) {
        gameObject()->AddComponent<engine::BlobShadow>()->radius = kShadowRadius * look().build;
    }
    // An animator that already posed found none of the bones made here.
    if (auto* animator = GetComponentInParent<engine::Animator>(true)) {
        animator->Rebind();
    }
}

bool HumanoidBody::ClearParts() {
    bool found = false;
    for (const engine::Ref<engine::Transform>& bone : _bones) {
        for (engine::Transform* child : bone->children()) {
            engine::GameObject* part = child->gameObject();
            if (part->name().starts_with(kPartPrefix) && !part->IsMarkedForDestroy()) {
                part->SetActive(false);
                engine::Destroy(part);
                found = true;
            }
        }
    }
    return found;
}

void HumanoidBody::HangParts(const HumanoidLook& look) {
    auto& parts = engine::Runtime::Current().Module<HumanoidParts>();
    const std::string prefix(kPartPrefix);
    for (const HumanoidPiece& piece : FigurePieces(look)) {
        engine::Transform* onto = bone(piece.bone);
        engine::GameObject* part =
            gameObject()->scene()->CreateGameObject(prefix + std::string(piece.name), onto);
        part->SetLayer(gameObject()->layer());
        engine::Transform* placed = part->transform();
        placed->SetLocalPosition(piece.position);
        placed->SetLocalEulerAngles(piece.eulerDegrees);
        placed->SetLocalScale(piece.scale);
        part->AddComponent<engine::MeshFilter>()->SetSharedMesh(parts.MeshFor(piece.shape));
        part->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(
            parts.MaterialFor(*piece.paint));
    }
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
