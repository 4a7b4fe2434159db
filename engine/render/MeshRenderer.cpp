/*
 * Finds the mesh to draw through the filter on the same object and turns its local bounds into a
 * world box. The filter is looked up on first use and again once the held reference reads empty.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/render/MeshFilter.h"

namespace engine {

const MeshFilter* MeshRenderer::filter() const {
    if (!filter_) {
        filter_ = Ref<MeshFilter>(GetComponent<MeshFilter>());
    }
    return filter_.get();
}

Bounds MeshRenderer::bounds() const {
    const MeshFilter* meshFilter = filter();
    const Mesh* mesh = meshFilter ? meshFilter->sharedMesh() : nullptr;
    if (!mesh) {
        return Bounds(transform()->position(), Vec3(0.0f));
    }
    return WorldBounds(mesh->bounds(), transform()->localToWorldMatrix());
}

Bounds WorldBounds(const Bounds& local, const Mat4& model) {
    const glm::mat3 linear(model);
    // The columns are the local axes in world space; without absolute values, negative parts would
    // cancel. Half sizes (1, 2, 3) turned 90 degrees about z become (2, 1, 3).
    const glm::mat3 reach(glm::abs(linear[0]), glm::abs(linear[1]), glm::abs(linear[2]));
    Bounds out;
    out.center = Vec3(model * Vec4(local.center, 1.0f));
    out.extents = reach * local.extents;
    return out;
}

void RegisterMeshRenderer(ComponentRegistry& registry) {
    registry.Add<MeshRenderer, Renderer>("MeshRenderer");
}

}  // namespace engine
