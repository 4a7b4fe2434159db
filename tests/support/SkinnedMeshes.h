/*
 * Builds a mesh for skinning tests by doubling one cube's vertices, normals and triangles and
 * assigning each copy to its own bone. Both copies have the same coordinates, so only the bone
 * poses move them apart.
 */
#pragma once

#include "engine/core/DataAsset.h"
#include "engine/geometry/Mesh.h"
#include "engine/render/Primitives.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace testing_support {

// Two cubes of side `size` in one mesh, the first following bone 0 and the second bone 1, each
// centred on its bone.
inline engine::Mesh* TwoBoneMesh(float size = 1.0f) {
    const engine::Mesh* cube = engine::primitives::CreateBox(engine::Vec3(size));
    std::vector<engine::Vec3> vertices = cube->vertices();
    vertices.insert(vertices.end(), cube->vertices().begin(), cube->vertices().end());
    std::vector<engine::Vec3> normals = cube->normals();
    normals.insert(normals.end(), cube->normals().begin(), cube->normals().end());
    std::vector<int> triangles = cube->triangles();
    // Counts vertices, not indices. The second copy's triangles must point at its own vertices:
    // were a cube to have 24, index 5 would become 29.
    const int offset = static_cast<int>(cube->vertices().size());
    for (int index : cube->triangles()) {
        triangles.push_back(index + offset);
    }
    std::vector<std::uint8_t> bones(vertices.size(), 0);
    // Vertices from offset on are the second copy, so this relies on the append order above.
    std::fill(bones.begin() + offset, bones.end(), std::uint8_t{1});
    auto* mesh = engine::DataAssets::Create<engine::Mesh>();
    mesh->SetVertices(std::move(vertices));
    mesh->SetNormals(std::move(normals));
    mesh->SetTriangles(std::move(triangles));
    mesh->SetBoneIndices(std::move(bones));
    return mesh;
}

}  // namespace testing_support
