#include "engine/render/MeshFilter.h"

#include "engine/scene/ComponentRegistry.h"

namespace engine {

void RegisterMeshFilter(ComponentRegistry& registry) {
    registry.Add<MeshFilter>("MeshFilter")
        .Property("sharedMesh", &MeshFilter::sharedMesh, &MeshFilter::SetSharedMesh);
}

}  // namespace engine
