/*
 * Holds a mesh's vertex, normal, uv and triangle arrays and replaces each one whole. An accepted
 * change raises the version count, and new vertices also refit the bounds. Triangle indices are
 * checked against the vertices held at that moment, so vertices go in first; normals are computed
 * from both, so that step comes last.
 */
#include "engine/render/Mesh.h"

#include "engine/core/Log.h"

namespace engine {

void Mesh::SetVertices(std::vector<Vec3> vertices) {
    vertices_ = std::move(vertices);
    RecalculateBounds();
    ++version_;
}

void Mesh::SetNormals(std::vector<Vec3> normals) {
    normals_ = std::move(normals);
    ++version_;
}

void Mesh::SetUvs(std::vector<Vec2> uvs) {
    uvs_ = std::move(uvs);
    ++version_;
}

// A refused list leaves the old triangles and the version as they were, since both checks come
// before the move. With 4 vertices, indices 0 to 3 pass and 4 is refused.
void Mesh::SetTriangles(std::vector<int> triangles) {
    if (triangles.size() % 3 != 0) {
        Log::Error(Log::Compose("Mesh '{0}': {1} triangle indices is not a multiple of three",
                                name(), triangles.size()));
        return;
    }
    const int count = static_cast<int>(vertices_.size());
    for (int index : triangles) {
        if (index < 0 || index >= count) {
            Log::Error(Log::Compose("Mesh '{0}': triangle index {1} is outside the {2} vertices",
                                    name(), index, count));
            return;
        }
    }
    triangles_ = std::move(triangles);
    ++version_;
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Starting from a real vertex rather than zero keeps the origin out of the box when the mesh
    // lies away from it.
    Vec3 lo = vertices_.front();
    Vec3 hi = lo;
    for (const Vec3& v : vertices_) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bounds_ = Bounds::FromMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    std::vector<Vec3> normals(vertices_.size(), Vec3(0.0f));
    for (std::size_t i = 0; i + 2 < triangles_.size(); i += 3) {
        const auto a = static_cast<std::size_t>(triangles_[i]);
        const auto b = static_cast<std::size_t>(triangles_[i + 1]);
        const auto c = static_cast<std::size_t>(triangles_[i + 2]);
        // The cross product's length is twice the area, which gives the weighting for free.
        const Vec3 face = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    // A vertex that no triangle uses still has a zero sum here, which has no direction to
    // normalise.
    for (Vec3& n : normals) {
        n = math::NormalizedOrZero(n);
    }
    SetNormals(std::move(normals));
}

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    uvs_.clear();
    triangles_.clear();
    bounds_ = Bounds();
    ++version_;
}

}  // namespace engine
