/*
 * Bakes the pieces of a look into one skinned mesh. The shared unit mesh of each piece is scaled,
 * turned and moved within its bone's frame, then appended to flat arrays that stay parallel: entry
 * i of positions, normals, uvs and bones describes the same vertex. Triangles are grouped by
 * paint, with a submesh at the same index as its paint in `paints`.
 */
#include "game/character/HumanoidFigureMesh.h"

#include "engine/geometry/Mesh.h"
#include "game/character/HumanoidFigure.h"
#include "game/character/HumanoidLooks.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <string>

namespace game {

engine::Mesh* BuildFigureMesh(const HumanoidLook& look, HumanoidParts& parts,
                              std::vector<const HumanoidPaint*>& paints) {
    paints.clear();
    std::vector<engine::Vec3> vertices;
    std::vector<engine::Vec3> normals;
    std::vector<engine::Vec2> uvs;
    std::vector<std::uint8_t> bones;
    std::vector<std::vector<int>> subMeshes;
    for (const HumanoidPiece& piece : FigurePieces(look)) {
        const engine::Mesh& unit = *parts.MeshFor(piece.shape);
        const engine::Mat4 place = glm::translate(engine::Mat4(1.0f), piece.position) *
                                   glm::mat4_cast(engine::math::FromEuler(piece.eulerDegrees)) *
                                   glm::scale(engine::Mat4(1.0f), piece.scale);
        // Pieces may be scaled unevenly, which would tilt normals off the surface, so they take
        // the inverse transpose instead. The inverse needs every scale component to be nonzero.
        const glm::mat3 turnNormal = glm::transpose(glm::inverse(glm::mat3(place)));
        const auto first = static_cast<int>(vertices.size());
        for (std::size_t v = 0; v < unit.vertices().size(); ++v) {
            vertices.push_back(engine::Vec3(place * engine::Vec4(unit.vertices()[v], 1.0f)));
            const engine::Vec3 normal =
                v < unit.normals().size() ? turnNormal * unit.normals()[v] : engine::Vec3(0.0f);
            // A missing normal stays zero, since normalizing it would divide by zero.
            normals.push_back(glm::dot(normal, normal) > 0.0f ? glm::normalize(normal) : normal);
            uvs.push_back(v < unit.uvs().size() ? unit.uvs()[v] : engine::Vec2(0.0f));
            bones.push_back(static_cast<std::uint8_t>(piece.bone));
        }
        const auto paint = std::find(paints.begin(), paints.end(), piece.paint);
        // Taken before the push_back below, which can invalidate the iterator. For a new paint it
        // equals the old size, the index its submesh is about to get.
        const auto subMesh = static_cast<std::size_t>(paint - paints.begin());
        if (paint == paints.end()) {
            paints.push_back(piece.paint);
            subMeshes.emplace_back();
        }
        for (int index : unit.triangles()) {
            // Unit indices count from the piece's own first vertex: with 100 vertices already
            // stored, index 5 becomes 105.
            subMeshes[subMesh].push_back(first + index);
        }
    }
    auto* mesh = engine::DataAssets::Create<engine::Mesh>();
    mesh->SetName("Humanoid " + std::string(look.name) + " Figure");
    mesh->SetVertices(std::move(vertices));
    mesh->SetNormals(std::move(normals));
    mesh->SetUvs(std::move(uvs));
    mesh->SetBoneIndices(std::move(bones));
    mesh->SetSubMeshes(subMeshes);
    return mesh;
}

}  // namespace game
