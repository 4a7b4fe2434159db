#pragma once

#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/Shader.h"

#include <cstdint>
#include <vector>

namespace engine {
class BlobShadow;
class Component;
class Light;
class Material;
class Mesh;
class MeshRenderer;
class ParticleSystem;
class Renderer;
class SkinnedMeshRenderer;
class TextMesh;
class Transform;
}  // namespace engine

namespace engine::gl {

// One submesh of a visible mesh renderer with the material that draws it.
struct SurfaceDraw {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    // The transform's cached world matrix; none for a skinned draw, whose bones' matrices start
    // at `firstBone` in DrawList::boneMatrices().
    const Mat4* model = nullptr;
    int firstBone = -1;
    // Instance ids of the material and the mesh, kept here so sorting reads no asset.
    std::uint64_t materialId = 0;
    std::uint64_t meshId = 0;
    Shader::Kind kind = Shader::Kind::Standard;
    int subMesh = 0;
    // A world matrix that mirrors turns the mesh's winding around, so such draws batch apart.
    bool mirrored = false;
    float distance = 0.0f;  // camera to the renderer's bounds centre
    int order = 0;          // gathering order, which settles ties so that frames repeat exactly
};

// What one camera sees in a frame, gathered from the runtime's lists of live renderers, shadows,
// lights and particle systems (RenderModel, ParticleModule) rather than from the scene: the
// submeshes of enabled mesh and skinned mesh renderers whose layer the camera draws and whose
// bounds (posed, for skinned ones) reach into its frustum, split into opaque and transparent
// ones, with the bone matrices of the skinned ones in one table; the enabled blob shadows, text
// meshes and the particle systems with live particles on layers it draws; the first kMaxLights
// enabled directional lights in the order they were enabled. Costs O(live members of those lists).
// Opaque draws come ordered by shader, material, mesh and submesh, so equal ones are neighbours;
// transparent ones from the farthest to the nearest. The lists keep their storage between frames.
class DrawList {
public:
    static constexpr int kMaxLights = 4;

    void Gather(const Camera& camera);

    const std::vector<SurfaceDraw>& opaque() const { return opaque_; }
    const std::vector<SurfaceDraw>& transparent() const { return transparent_; }
    const std::vector<const BlobShadow*>& shadows() const { return shadows_; }
    // Ordered from the farthest to the nearest system.
    const std::vector<const ParticleSystem*>& particleSystems() const { return particleSystems_; }
    const std::vector<const Light*>& lights() const { return lights_; }
    // Enabled text meshes on layers the camera draws, in enable order (not culled yet).
    const std::vector<const TextMesh*>& texts() const { return texts_; }
    // The world matrices of the bones of every skinned draw, renderer after renderer.
    const std::vector<Mat4>& boneMatrices() const { return bones_; }
    // The frustum of the camera last gathered for.
    const Camera::Frustum& frustum() const { return frustum_; }
    // Mesh and skinned mesh renderers with at least one submesh drawn.
    int renderers() const { return renderers_; }

private:
    bool Seen(const Component& component) const;
    void AddRenderer(const MeshRenderer& renderer);
    void AddSkinned(const SkinnedMeshRenderer& renderer);
    // One draw per submesh that has a material; whether any was added.
    bool AddSubMeshes(const Renderer& renderer, const Mesh& mesh, const SurfaceDraw& common);
    void SplitAndSort();

    // The camera being gathered for.
    int cullingMask_ = 0;
    Camera::Frustum frustum_{};
    Vec3 eye_{0.0f};

    std::vector<SurfaceDraw> opaque_;
    std::vector<SurfaceDraw> transparent_;
    std::vector<Mat4> bones_;
    std::vector<const BlobShadow*> shadows_;
    struct PlacedSystem {
        float distance = 0.0f;
        int order = 0;
        const ParticleSystem* system = nullptr;
    };
    std::vector<PlacedSystem> placedSystems_;
    std::vector<const ParticleSystem*> particleSystems_;
    std::vector<const Light*> lights_;
    std::vector<const TextMesh*> texts_;
    int renderers_ = 0;
    int order_ = 0;
};

}  // namespace engine::gl
