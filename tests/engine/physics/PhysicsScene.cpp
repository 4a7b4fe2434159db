/*
 * Builds the scene pieces the physics tests share, a grid mesh and a box collider without a
 * rigidbody, and counts journal entries. Objects and meshes are created through the engine and
 * handed back as plain pointers.
 */
#include "PhysicsScene.h"

#include <algorithm>

namespace physics_testing {

// Both counts must be at least 1, since they divide the vertex positions.
engine::Mesh* MakeRoadMesh(float width, float length, int columns, int rows) {
    auto* mesh = engine::DataAssets::Create<engine::Mesh>();
    std::vector<engine::Vec3> vertices;
    // The loops run up to and including the count, because n cells need n + 1 lines of vertices.
    for (int row = 0; row <= rows; ++row) {
        for (int column = 0; column <= columns; ++column) {
            vertices.emplace_back(
                -0.5f * width + width * static_cast<float>(column) / static_cast<float>(columns),
                0.0f, length * static_cast<float>(row) / static_cast<float>(rows));
        }
    }
    std::vector<int> triangles;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // Vertices lie row by row, columns + 1 to a row. With 4 columns, row 1 and column 2
            // give a = 7, b = 8, c = 12, d = 13.
            const int a = row * (columns + 1) + column;
            const int b = a + 1;
            const int c = a + columns + 1;
            const int d = c + 1;
            // Counter-clockwise seen from above, so the faces point up.
            triangles.insert(triangles.end(), {a, c, b, b, c, d});
        }
    }
    mesh->SetVertices(std::move(vertices));
    mesh->SetTriangles(std::move(triangles));
    return mesh;
}

engine::BoxCollider* AddBox(const std::string& name, const engine::Vec3& center,
                            const engine::Vec3& size) {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->transform()->SetPosition(center);
    auto* box = object->AddComponent<engine::BoxCollider>();
    box->SetSize(size);
    return box;
}

int CountOf(const testing_support::Journal& journal, const std::string& entry) {
    return static_cast<int>(std::count(journal.entries().begin(), journal.entries().end(), entry));
}

}  // namespace physics_testing
