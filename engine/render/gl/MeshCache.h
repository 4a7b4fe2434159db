#pragma once

#include "engine/core/Object.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {
class Mesh;
}

namespace engine::gl {

// The vertex attribute locations mesh programs read; instance data takes the locations between
// the uvs and the bone index.
enum MeshAttribute : GLuint {
    kPositionAttribute = 0,
    kNormalAttribute = 1,
    kUvAttribute = 2,
    kBoneAttribute = 7,
};

// A mesh as the GPU holds it: one vertex array over interleaved positions, normals, uvs and bone
// indices (zero where the mesh has none, which the shaders read as "unlit", "one texel" and "the
// first bone") and one index buffer with the submeshes one after the other.
struct GpuMesh {
    struct SubMesh {
        std::size_t firstIndex = 0;
        GLsizei indexCount = 0;
    };

    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    std::vector<SubMesh> subMeshes;
};

// GPU copies of the meshes drawn, kept across frames. A mesh is uploaded when first drawn and
// again whenever its version moves; the copies of destroyed meshes are freed by Sweep.
class MeshCache {
public:
    MeshCache() = default;
    ~MeshCache();
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

    // The up-to-date GPU copy of `mesh`; stays valid until the next Sweep.
    const GpuMesh& Get(const Mesh& mesh);
    // Frees the copies whose mesh was destroyed.
    void Sweep();
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        Ref<const Mesh> mesh;
        std::uint64_t version = 0;
        GpuMesh gpu;
    };

    void Upload(const Mesh& mesh, GpuMesh& gpu);
    static void Release(GpuMesh& gpu);

    // Keyed by instance id: unlike an address, it is never reused by a later mesh.
    std::unordered_map<std::uint64_t, Entry> entries_;
    // Reused between uploads, so a mesh rebuilt every frame does not allocate every frame.
    std::vector<float> vertices_;
    std::vector<GLuint> indices_;
};

}  // namespace engine::gl
