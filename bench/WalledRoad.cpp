/*
 * Lays out a flat road with a wall along each side as a single mesh. Rows of quads are appended
 * along z to one vertex list and one triangle list, which the mesh takes over at the end.
 */
#include "WalledRoad.h"

#include "engine/core/DataAsset.h"
#include "engine/geometry/Mesh.h"

#include <vector>

namespace bench_support {

engine::Mesh* MakeWalledRoad(float width, float length, float cell) {
    using engine::Vec3;
    auto* mesh = engine::DataAssets::Create<engine::Mesh>();
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
    auto quad = [&](const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
        const int base = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(), {a, b, c, d});
        triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    const float half = 0.5f * width;
    // Rounds to the nearest whole cell: width 6 with cell 0.5 gives 12 columns, even when the
    // quotient lands just under 12.
    const int columns = static_cast<int>(width / cell + 0.5f);
    for (float z = 0.0f; z < length; z += cell) {
        for (int column = 0; column < columns; ++column) {
            const float x = -half + cell * static_cast<float>(column);
            quad({x, 0, z}, {x, 0, z + cell}, {x + cell, 0, z + cell}, {x + cell, 0, z});
        }
        // The two walls run through z in opposite directions, so that the winding turns each of
        // them towards the road.
        quad({-half, 0, z}, {-half, 2, z}, {-half, 2, z + cell}, {-half, 0, z + cell});
        quad({half, 0, z + cell}, {half, 2, z + cell}, {half, 2, z}, {half, 0, z});
    }
    mesh->SetVertices(std::move(vertices));
    mesh->SetTriangles(std::move(triangles));
    return mesh;
}

}  // namespace bench_support
