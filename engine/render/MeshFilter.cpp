/*
 * Registers the mesh filter component by name, with its shared mesh as a property read and written
 * through the accessors.
 */
#include "engine/render/MeshFilter.h"

#include "engine/reflect/ComponentRegistry.h"

namespace engine {

void RegisterMeshFilter(ComponentRegistry& registry) {
    registry.Add<MeshFilter>("MeshFilter")
        .Property("sharedMesh", &MeshFilter::sharedMesh, &MeshFilter::SetSharedMesh,
                  "the mesh asset drawn by the renderer beside it");
}

}  // namespace engine
