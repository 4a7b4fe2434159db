#pragma once

#include "engine/core/DataAsset.h"
#include "engine/math/Bounds.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

// Triangle geometry shared by renderers and mesh colliders: vertex positions with optional
// normals, uvs and bone indices (one per vertex when present), and triangles as index triples.
//
// Setting the vertices recomputes the bounds, and drops the triangles (with a log line) when some
// name a vertex the new list does not have; every change bumps `version()`, which users that
// build their own data from a mesh (a mesh collider's tree) compare to notice it.
class Mesh : public DataAsset {
public:
    const std::vector<Vec3>& vertices() const { return vertices_; }
    void SetVertices(std::vector<Vec3> vertices);
    const std::vector<Vec3>& normals() const { return normals_; }
    void SetNormals(std::vector<Vec3> normals);
    const std::vector<Vec2>& uvs() const { return uvs_; }
    void SetUvs(std::vector<Vec2> uvs);
    // The bone each vertex follows, wholly, when a SkinnedMeshRenderer draws the mesh.
    const std::vector<std::uint8_t>& boneIndices() const { return boneIndices_; }
    void SetBoneIndices(std::vector<std::uint8_t> indices);
    // Three indices into the vertices per triangle; a list whose length is not a multiple of
    // three, or that names a missing vertex, is refused with a log line.
    // Every submesh's triangles, one after the other (what colliders use).
    const std::vector<int>& triangles() const { return triangles_; }
    // One submesh holding all triangles.
    void SetTriangles(std::vector<int> triangles);
    int triangleCount() const { return static_cast<int>(triangles_.size() / 3); }

    // Submeshes are drawn each with their own material of the renderer (the road's top with the
    // road material, its underside and sides with another). Refused as a whole, with a log line,
    // when any list is malformed.
    void SetSubMeshes(const std::vector<std::vector<int>>& subMeshes);
    int subMeshCount() const { return static_cast<int>(subMeshStarts_.size()); }
    // The index triples of one submesh; empty for a submesh that does not exist.
    std::span<const int> GetTriangles(int subMesh) const;

    // Local bounds of the vertices, as of the last RecalculateBounds (or SetVertices).
    const Bounds& bounds() const { return bounds_; }
    void RecalculateBounds();
    // Smooth normals: the area-weighted average of the faces around each vertex.
    void RecalculateNormals();
    void Clear();

    std::uint64_t version() const { return version_; }

private:
    std::vector<Vec3> vertices_;
    std::vector<Vec3> normals_;
    std::vector<Vec2> uvs_;
    std::vector<std::uint8_t> boneIndices_;
    std::vector<int> triangles_;
    // Where each submesh's indices start in triangles_; one entry per submesh.
    std::vector<std::size_t> subMeshStarts_;
    Bounds bounds_;
    std::uint64_t version_ = 0;
};

}  // namespace engine
