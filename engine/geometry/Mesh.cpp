/*
 * Stores vertex attributes and one triangle index list shared by all submeshes, each submesh being
 * a range that begins at its entry in subMeshStarts_. Vertices go in before triangles, because
 * index lists are checked against the current vertex count and refused when they do not fit. Each
 * accepted change raises version_, so a holder of derived data can tell that it is out of date.
 */
#include "engine/geometry/Mesh.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace engine {

void Mesh::SetVertices(std::vector<Vec3> vertices) {
    vertices_ = std::move(vertices);
    // Triangles naming vertices that are gone would be read past the end by the GPU and by mesh
    // colliders.
    const auto count = static_cast<int>(vertices_.size());
    if (std::any_of(triangles_.begin(), triangles_.end(), [count](int i) { return i >= count; })) {
        Log::Error(
            Log::Compose("Mesh '{0}': {1} vertices are too few for its triangles, which are "
                         "dropped",
                         name(), count));
        // One bad index drops the whole list along with its submesh ranges. A smaller vertex set
        // that still covers every index keeps both.
        triangles_.clear();
        subMeshStarts_.clear();
    }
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

void Mesh::SetBoneIndices(std::vector<std::uint8_t> indices) {
    boneIndices_ = std::move(indices);
    ++version_;
}

namespace {
// Why the index list cannot be used with `vertexCount` vertices; empty when it can.
std::string TriangleListFault(const std::vector<int>& triangles, int vertexCount) {
    // An empty list passes both tests and counts as usable.
    if (triangles.size() % 3 != 0) {
        return Log::Compose("{0} triangle indices is not a multiple of three", triangles.size());
    }
    for (int index : triangles) {
        if (index < 0 || index >= vertexCount) {
            return Log::Compose("triangle index {0} is outside the {1} vertices", index,
                                vertexCount);
        }
    }
    return {};
}
}  // namespace

void Mesh::SetTriangles(std::vector<int> triangles) {
    const std::string fault = TriangleListFault(triangles, static_cast<int>(vertices_.size()));
    if (!fault.empty()) {
        Log::Error(Log::Compose("Mesh '{0}': {1}", name(), fault));
        // A refused list leaves the earlier triangles, submeshes and version untouched.
        return;
    }
    triangles_ = std::move(triangles);
    // The whole list becomes a single submesh starting at 0, replacing earlier ranges.
    subMeshStarts_.assign(1, 0);
    ++version_;
}

void Mesh::SetSubMeshes(const std::vector<std::vector<int>>& subMeshes) {
    // Gathered in locals and stored only after every submesh has passed, so a fault in a later one
    // cannot leave the mesh half changed.
    std::vector<int> all;
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < subMeshes.size(); ++i) {
        const std::string fault =
            TriangleListFault(subMeshes[i], static_cast<int>(vertices_.size()));
        if (!fault.empty()) {
            Log::Error(Log::Compose("Mesh '{0}', submesh {1}: {2}", name(), i, fault));
            return;
        }
        // Lists of 6 and 3 indices give starts 0 and 6. The indices themselves are not shifted,
        // since all submeshes share the same vertices.
        starts.push_back(all.size());
        all.insert(all.end(), subMeshes[i].begin(), subMeshes[i].end());
    }
    triangles_ = std::move(all);
    subMeshStarts_ = std::move(starts);
    ++version_;
}

std::span<const int> Mesh::GetTriangles(int subMesh) const {
    if (subMesh < 0 || subMesh >= subMeshCount()) {
        return {};
    }
    const std::size_t start = subMeshStarts_[static_cast<std::size_t>(subMesh)];
    // A submesh ends where the next begins, and the last at the end of the list: with starts 0 and
    // 6 over 9 indices, submesh 1 covers 6 to 8. The span views triangles_ and must not be used
    // after that list changes.
    const std::size_t end = static_cast<std::size_t>(subMesh) + 1 < subMeshStarts_.size()
                                ? subMeshStarts_[static_cast<std::size_t>(subMesh) + 1]
                                : triangles_.size();
    return std::span<const int>(triangles_).subspan(start, end - start);
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Starts from a real vertex, not zero, which would stretch the box to the origin: x values of
    // 2 and 5 must give 2 to 5.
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
    for (Vec3& n : normals) {
        // A vertex that no triangle uses still has a zero sum, which plain normalising would
        // divide by zero.
        n = math::NormalizedOrZero(n);
    }
    SetNormals(std::move(normals));
}

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    uvs_.clear();
    boneIndices_.clear();
    triangles_.clear();
    subMeshStarts_.clear();
    bounds_ = Bounds();
    ++version_;
}

}  // namespace engine
