/*
 * Collects what one camera is to draw and puts it in drawing order. Gather empties the lists, then
 * walks the renderers, shadows, lights and particle systems, leaving out what the culling mask
 * hides, though lights are not masked. Mesh and skinned renderers become one SurfaceDraw per
 * sub-mesh with a material, all put in opaque_ at first. SplitAndSort then moves the transparent
 * ones out and sorts each list. The lists point at scene objects rather than copying them, so
 * those must stay in place until the lists have been used.
 */
#include "engine/render/gl/DrawList.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/geometry/Mesh.h"
#include "engine/particles/ParticleModule.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderModel.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/TextMesh.h"

#include <algorithm>
#include <tuple>

namespace engine::gl {
namespace {

// A colour alpha below 1 makes a material transparent whatever its shader. Alpha-masked shaders
// count as transparent too, so they are sorted by distance.
bool IsTransparent(const Material& material) {
    const Shader::Kind kind = material.shader()->kind();
    return kind == Shader::Kind::AlphaBlended || kind == Shader::Kind::AlphaMask ||
           material.color().a < 1.0f;
}

// By instance ids rather than addresses, so that coplanar surfaces draw in the same order in
// every run.
bool DrawsBefore(const SurfaceDraw& a, const SurfaceDraw& b) {
    // Kind and material lead the key because SplitAndSort needs the draws of one material side by
    // side. The order number differs for each draw and settles the remaining ties, which std::sort
    // would otherwise leave in an unspecified order.
    return std::tie(a.kind, a.materialId, a.meshId, a.subMesh, a.mirrored, a.order) <
           std::tie(b.kind, b.materialId, b.meshId, b.subMesh, b.mirrored, b.order);
}

bool FartherFirst(const SurfaceDraw& a, const SurfaceDraw& b) {
    return a.distance != b.distance ? a.distance > b.distance : a.order < b.order;
}

}  // namespace

void DrawList::Gather(const Camera& camera) {
    cullingMask_ = camera.cullingMask;
    frustum_ = camera.FrustumPlanes();
    eye_ = camera.transform()->position();
    opaque_.clear();
    transparent_.clear();
    bones_.clear();
    shadows_.clear();
    placedSystems_.clear();
    particleSystems_.clear();
    lights_.clear();
    texts_.clear();
    renderers_ = 0;
    order_ = 0;
    RenderModel& model = Runtime::Current().Module<RenderModel>();
    model.ForEachRenderer([this](Renderer& renderer) {
        if (!Seen(renderer)) {
            return;
        }
        switch (renderer.kind()) {
            case Renderer::Kind::Text:
                texts_.push_back(static_cast<const TextMesh*>(&renderer));
                break;
            case Renderer::Kind::Mesh:
                AddRenderer(static_cast<const MeshRenderer&>(renderer));
                break;
            case Renderer::Kind::Skinned:
                AddSkinned(static_cast<const SkinnedMeshRenderer&>(renderer));
                break;
        }
    });
    model.ForEachShadow([this](BlobShadow& shadow) {
        if (Seen(shadow)) {
            shadows_.push_back(&shadow);
        }
    });
    model.ForEachLight([this](Light& light) {
        // Lights past kMaxLights are dropped in the order the model lists them, not by brightness
        // or distance.
        if (light.type == Light::Type::Directional &&
            static_cast<int>(lights_.size()) < kMaxLights) {
            lights_.push_back(&light);
        }
    });
    Runtime::Current().Module<ParticleModule>().ForEach([this](ParticleSystem& system) {
        if (Seen(system) && system.particleCount() > 0) {
            const float distance = glm::distance(eye_, system.transform()->position());
            // The distance is worked out once here, so the sort need not ask for the transform on
            // each comparison.
            placedSystems_.push_back({distance, order_++, &system});
        }
    });
    SplitAndSort();
}

bool DrawList::Seen(const Component& component) const {
    // Layer 3 tests bit 8 of the mask.
    return (cullingMask_ & (1 << component.gameObject()->layer())) != 0;
}

void DrawList::AddRenderer(const MeshRenderer& renderer) {
    const MeshFilter* filter = renderer.filter();
    const Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
    if (mesh == nullptr || mesh->vertices().empty()) {
        return;
    }
    const Mat4& model = renderer.transform()->localToWorldMatrix();
    const Bounds bounds = WorldBounds(mesh->bounds(), model);
    if (!Camera::IsVisible(bounds, frustum_)) {
        return;
    }
    SurfaceDraw common;
    // The draw keeps the matrix's address, so the transform's matrix must stay where it is until
    // the draw is issued.
    common.model = &model;
    // A negative determinant means the transform flips the winding of triangles: a scale of (-1,
    // 1, 1) gives -1, while (-1, -1, 1) gives 1 and counts as unmirrored.
    common.mirrored = glm::determinant(glm::mat3(model)) < 0.0f;
    common.distance = glm::distance(eye_, bounds.center);
    renderers_ += AddSubMeshes(renderer, *mesh, common) ? 1 : 0;
}

void DrawList::AddSkinned(const SkinnedMeshRenderer& renderer) {
    const Mesh* mesh = renderer.sharedMesh();
    if (mesh == nullptr || mesh->vertices().empty()) {
        return;
    }
    const std::size_t first = bones_.size();
    // Posing appends the bones and yields the bounds in one go, so the visibility test can come
    // only afterwards. A renderer that turns out to be hidden has its bones cut off again.
    const Bounds bounds = renderer.Pose(bones_);
    if (!Camera::IsVisible(bounds, frustum_)) {
        bones_.resize(first);
        return;
    }
    SurfaceDraw common;
    common.firstBone = static_cast<int>(first);
    // Bones that mirror on their own are not looked for: the object's transform decides.
    common.mirrored =
        glm::determinant(glm::mat3(renderer.transform()->localToWorldMatrix())) < 0.0f;
    common.distance = glm::distance(eye_, bounds.center);
    if (AddSubMeshes(renderer, *mesh, common)) {
        ++renderers_;
    } else {
        // With no material there is no draw to use these bones, so they would only take up room in
        // the table.
        bones_.resize(first);
    }
}

// Returns whether at least one sub-mesh had a material, which is what makes the renderer count in
// renderers_. Each draw starts as a copy of `common`, so all sub-meshes share one distance and
// fall back on `order` when sorted.
bool DrawList::AddSubMeshes(const Renderer& renderer, const Mesh& mesh, const SurfaceDraw& common) {
    bool drawn = false;
    for (int subMesh = 0; subMesh < mesh.subMeshCount(); ++subMesh) {
        const Material* material = renderer.SharedMaterialFor(subMesh);
        if (material == nullptr) {
            continue;
        }
        SurfaceDraw& draw = opaque_.emplace_back(common);
        draw.mesh = &mesh;
        draw.material = material;
        draw.materialId = material->InstanceId();
        draw.meshId = mesh.InstanceId();
        draw.kind = material->shader()->kind();
        draw.subMesh = subMesh;
        draw.order = order_++;
        drawn = true;
    }
    return drawn;
}

void DrawList::SplitAndSort() {
    std::sort(opaque_.begin(), opaque_.end(), DrawsBefore);
    // Draws of one material are neighbours now, so the material is asked once per run.
    std::size_t kept = 0;
    // Compacts the opaque runs in place. With runs of 2 opaque, 1 transparent and 3 opaque draws,
    // `kept` is 2 after the first, stays 2 while the second is copied out, and the third moves
    // from index 3 to 2, leaving 5.
    for (std::size_t run = 0; run < opaque_.size();) {
        const Material* material = opaque_[run].material;
        std::size_t end = run;
        while (end < opaque_.size() && opaque_[end].material == material) {
            ++end;
        }
        if (IsTransparent(*material)) {
            transparent_.insert(transparent_.end(), opaque_.begin() + static_cast<long>(run),
                                opaque_.begin() + static_cast<long>(end));
        } else {
            // When no transparent run has come before, the run is already in its place and moving
            // it onto itself is avoided.
            if (kept != run) {
                std::move(opaque_.begin() + static_cast<long>(run),
                          opaque_.begin() + static_cast<long>(end),
                          opaque_.begin() + static_cast<long>(kept));
            }
            kept += end - run;
        }
        run = end;
    }
    opaque_.resize(kept);
    // Blending depends on what is already in the target, so farther surfaces have to come first.
    std::sort(transparent_.begin(), transparent_.end(), FartherFirst);

    std::sort(placedSystems_.begin(), placedSystems_.end(), [](const auto& a, const auto& b) {
        return a.distance != b.distance ? a.distance > b.distance : a.order < b.order;
    });
    for (const PlacedSystem& placed : placedSystems_) {
        particleSystems_.push_back(placed.system);
    }
}

}  // namespace engine::gl
