#pragma once

#include "engine/core/Component.h"
#include "engine/math/Bounds.h"
#include "engine/render/HideFlags.h"

#include <vector>

namespace engine {

class ComponentRegistry;

class GameObject;
class Material;

// Base of everything that draws an object: mesh, text and particle renderers. Holds the shared
// material and the per-object instance.
//
// `material()` gives the object its own copy of the shared material on first access (named
// "<name> (Instance)") and makes that copy the shared material from then on, so changes through
// it leave other objects alone. A shared material set later replaces it, and the next
// `material()` copies again. Instances are data assets like any material: they stay until
// destroyed or until the runtime shuts down, since other renderers may have been given them.
//
// Live renderers are listed by the RenderModel (joined in OnEnable, left in OnDisable), so a
// frame visits them without walking the scene.
class Renderer : public Component {
public:
    // What the GL renderer draws of it: the MeshFilter's mesh, the text of a TextMesh, or a
    // SkinnedMeshRenderer's mesh posed by its bones.
    enum class Kind { Mesh, Text, Skinned };

    Kind kind() const { return kind_; }

    Material* sharedMaterial() const { return sharedMaterial_.get(); }
    void SetSharedMaterial(Material* material);
    // One material per submesh; the first is the shared material.
    void SetSharedMaterials(const std::vector<Material*>& materials);
    // The material that draws `subMesh`; none when the renderer has fewer materials.
    Material* SharedMaterialFor(int subMesh) const;
    // The object's own material instance, made on first access; none without a shared material.
    Material* material();

    HideFlags hideFlags() const { return hideFlags_; }
    void SetHideFlags(HideFlags flags) { hideFlags_ = flags; }

    // World-space box around what the renderer draws; cameras cull with it.
    virtual Bounds bounds() const = 0;

    void OnEnable() override;
    void OnDisable() override;

protected:
    explicit Renderer(Kind kind) : kind_(kind) {}

private:
    friend class RenderModel;

    Kind kind_;
    int modelSlot_ = -1;
    Ref<Material> sharedMaterial_;
    // Materials of the submeshes after the first.
    std::vector<Ref<Material>> moreMaterials_;
    Ref<Material> instance_;
    HideFlags hideFlags_ = HideFlags::None;
};

// The first renderer on `object` or its active descendants (depth first), or none.
Renderer* FindFirstRenderer(const GameObject* object);

// A local box carried into world space by a matrix: the box around its eight moved corners.
Bounds TransformBounds(const Bounds& local, const Mat4& localToWorld);

// Registers the HideFlags names and the renderer base "Renderer" ("sharedMaterial", a material
// asset; "hideFlags", an array of flag names) for stage files.
void RegisterRenderer(ComponentRegistry& registry);

}  // namespace engine
