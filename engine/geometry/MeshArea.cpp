/*
 * Both extents come from the mesh's stored bounds, so no vertices are walked.
 */
#include "engine/geometry/MeshArea.h"

#include "engine/geometry/Mesh.h"

namespace engine::Utils {

float GetYZAreaOfMesh(const Mesh* mesh) {
    if (!mesh) {
        return 0.0f;
    }
    const Vec3 size = mesh->bounds().size();
    return size.y * size.z;
}

}  // namespace engine::Utils
