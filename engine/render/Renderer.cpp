/*
 * Manages a renderer's materials and its membership in the RenderModel, and offers helpers for
 * finding renderers and boxing them in world space. The first material lives in `sharedMaterial_`
 * and the others in `moreMaterials_`; material() swaps a private copy into the first slot when
 * asked. Joining and leaving the model follow OnEnable and OnDisable.
 */
#include "engine/render/Renderer.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/RenderModel.h"

namespace engine {

void Renderer::SetSharedMaterial(Material* material) {
    sharedMaterial_ = Ref<Material>(material);
}

void Renderer::SetSharedMaterials(const std::vector<Material*>& materials) {
    // An empty list clears every slot: the first becomes none here and the rest go with the
    // clear() below.
    SetSharedMaterial(materials.empty() ? nullptr : materials.front());
    moreMaterials_.clear();
    for (std::size_t i = 1; i < materials.size(); ++i) {
        moreMaterials_.emplace_back(materials[i]);
    }
}

Material* Renderer::SharedMaterialFor(int subMesh) const {
    if (subMesh == 0) {
        return sharedMaterial_.get();
    }
    // `moreMaterials_` starts at submesh 1, so submesh 2 reads entry 1. A negative `subMesh` turns
    // into a huge index here, but the `subMesh > 0` test rejects it before any access.
    const auto index = static_cast<std::size_t>(subMesh - 1);
    return subMesh > 0 && index < moreMaterials_.size() ? moreMaterials_[index].get() : nullptr;
}

void Renderer::OnEnable() {
    Component::OnEnable();
    Runtime::Current().Module<RenderModel>().Add(*this);
}

void Renderer::OnDisable() {
    Component::OnDisable();
    // Unlike enabling, which needs a current runtime, disabling also works without one; there is
    // then no model to leave.
    if (Runtime* runtime = Runtime::TryCurrent()) {
        runtime->Module<RenderModel>().Remove(*this);
    }
}

Material* Renderer::material() {
    // The two differ once SetSharedMaterial has put in another material, which leads to a new copy
    // below. The first test matters when both are empty: they must not count as a ready instance.
    if (instance_ && instance_ == sharedMaterial_) {
        return instance_.get();
    }
    Material* shared = sharedMaterial_.get();
    if (!shared) {
        return nullptr;
    }
    Material* copy = Material::CreateCopy(*shared);
    copy->SetName(shared->name() + " (Instance)");
    instance_ = Ref<Material>(copy);
    // Only the first material is replaced; those of later submeshes stay shared with other
    // renderers.
    sharedMaterial_ = instance_;
    return copy;
}

Renderer* FindFirstRenderer(const GameObject* object) {
    return object ? object->GetComponentInChildren<Renderer>() : nullptr;
}

// All eight corners are moved because a rotation can make any of them the outermost on an axis.
Bounds TransformBounds(const Bounds& local, const Mat4& localToWorld) {
    const Vec3 lo = local.min();
    const Vec3 hi = local.max();
    Bounds out;
    for (int corner = 0; corner < 8; ++corner) {
        // The bits of `corner` choose the high side of x, y and z: corner 5 (binary 101) is (hi.x,
        // lo.y, hi.z).
        const Vec3 p((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y,
                     (corner & 4) ? hi.z : lo.z);
        const Vec3 world = Vec3(localToWorld * Vec4(p, 1.0f));
        // The first corner starts the box, so the default value of `out` never widens the result.
        if (corner == 0) {
            out = Bounds(world, Vec3(0.0f));
        } else {
            out.Encapsulate(world);
        }
    }
    return out;
}

void RegisterRenderer(ComponentRegistry& registry) {
    using H = HideFlags;
    registry.AddEnum<H>("HideFlags", {{"None", H::None},
                                      {"HideInHierarchy", H::HideInHierarchy},
                                      {"HideInInspector", H::HideInInspector},
                                      {"DontSaveInEditor", H::DontSaveInEditor},
                                      {"NotEditable", H::NotEditable},
                                      {"DontSaveInBuild", H::DontSaveInBuild},
                                      {"DontUnloadUnusedAsset", H::DontUnloadUnusedAsset},
                                      {"DontSave", H::DontSave},
                                      {"HideAndDontSave", H::HideAndDontSave}});
    registry.Add<Renderer>("Renderer")
        .Property("sharedMaterial", &Renderer::sharedMaterial, &Renderer::SetSharedMaterial,
                  "the material asset drawn with")
        .Flags("hideFlags", &Renderer::hideFlags, &Renderer::SetHideFlags,
               "editor and saving marks; no effect in the game");
}

}  // namespace engine
