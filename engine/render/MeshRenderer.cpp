#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/render/MeshFilter.h"

namespace engine {

Bounds MeshRenderer::bounds() const {
    const MeshFilter* filter = GetComponent<MeshFilter>();
    const Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
    if (!mesh) {
        return Bounds(transform()->position(), Vec3(0.0f));
    }
    return TransformBounds(mesh->bounds(), transform()->localToWorldMatrix());
}

void RegisterMeshRenderer(ComponentRegistry& registry) {
    registry.Add<MeshRenderer, Renderer>("MeshRenderer");
}

}  // namespace engine
