/*
 * Keeps one GPU copy per mesh, keyed by instance id. Get creates the buffers on first use and
 * calls Upload when the mesh's version has moved; Sweep frees the copies whose mesh is gone.
 * Creation, upload and release all need the GL context current.
 */
#include "engine/render/gl/MeshCache.h"

#include "engine/geometry/Mesh.h"

namespace engine::gl {
namespace {

constexpr std::size_t kFloatsPerVertex = 9;  // position 3, normal 3, uv 2, bone 1

// Records one attribute for the vertex array and array buffer bound now. The stride is 9 × 4 = 36
// bytes, and a normal starting at float 3 lies 12 bytes in.
void Point(GLuint attribute, GLint size, std::size_t firstFloat) {
    glEnableVertexAttribArray(attribute);
    glVertexAttribPointer(
        attribute, size, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(kFloatsPerVertex * sizeof(float)),
        reinterpret_cast<const void*>(static_cast<std::uintptr_t>(firstFloat * sizeof(float))));
}

}  // namespace

MeshCache::~MeshCache() {
    for (auto& [id, entry] : entries_) {
        Release(entry.gpu);
    }
}

const GpuMesh& MeshCache::Get(const Mesh& mesh) {
    auto [at, added] = entries_.try_emplace(mesh.InstanceId());
    Entry& entry = at->second;
    if (added) {
        // Sweep later tests this reference to learn whether the mesh still exists.
        entry.mesh = Ref<const Mesh>(&mesh);
        glGenVertexArrays(1, &entry.gpu.vertexArray);
        glGenBuffers(1, &entry.gpu.vertexBuffer);
        glGenBuffers(1, &entry.gpu.indexBuffer);
        glBindVertexArray(entry.gpu.vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, entry.gpu.vertexBuffer);
        Point(kPositionAttribute, 3, 0);
        Point(kNormalAttribute, 3, 3);
        Point(kUvAttribute, 2, 6);
        Point(kBoneAttribute, 1, 8);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, entry.gpu.indexBuffer);
        glBindVertexArray(0);
    }
    // A new entry must upload even if its initial version happens to equal the mesh's.
    if (added || entry.version != mesh.version()) {
        Upload(mesh, entry.gpu);
        entry.version = mesh.version();
    }
    return entry.gpu;
}

void MeshCache::Upload(const Mesh& mesh, GpuMesh& gpu) {
    const std::vector<Vec3>& positions = mesh.vertices();
    const std::size_t count = positions.size();
    // An optional attribute is used only with exactly one value per vertex; otherwise its floats
    // stay zero, which also avoids reading past a shorter list.
    const bool hasNormals = mesh.normals().size() == count;
    const bool hasUvs = mesh.uvs().size() == count;
    const bool hasBones = mesh.boneIndices().size() == count;
    vertices_.assign(count * kFloatsPerVertex, 0.0f);
    for (std::size_t i = 0; i < count; ++i) {
        float* vertex = &vertices_[i * kFloatsPerVertex];
        vertex[0] = positions[i].x;
        vertex[1] = positions[i].y;
        vertex[2] = positions[i].z;
        if (hasNormals) {
            vertex[3] = mesh.normals()[i].x;
            vertex[4] = mesh.normals()[i].y;
            vertex[5] = mesh.normals()[i].z;
        }
        if (hasUvs) {
            vertex[6] = mesh.uvs()[i].x;
            vertex[7] = mesh.uvs()[i].y;
        }
        if (hasBones) {
            vertex[8] = static_cast<float>(mesh.boneIndices()[i]);
        }
    }

    indices_.clear();
    gpu.subMeshes.clear();
    for (int subMesh = 0; subMesh < mesh.subMeshCount(); ++subMesh) {
        const std::span<const int> triangles = mesh.GetTriangles(subMesh);
        // The start is counted in indices, not bytes: submeshes of 6 and 3 indices are recorded as
        // 0 with 6 and 6 with 3.
        gpu.subMeshes.push_back({indices_.size(), static_cast<GLsizei>(triangles.size())});
        indices_.insert(indices_.end(), triangles.begin(), triangles.end());
    }

    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)),
                 vertices_.data(), GL_STATIC_DRAW);
    // The element binding is vertex array state.
    glBindVertexArray(gpu.vertexArray);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(GLuint)),
                 indices_.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
}

void MeshCache::Sweep() {
    for (auto at = entries_.begin(); at != entries_.end();) {
        if (at->second.mesh) {
            ++at;
            continue;
        }
        // The GL names must be freed before the erase, since the entry is where they are kept.
        // Erasing returns the next entry, so the loop does not advance by itself here.
        Release(at->second.gpu);
        at = entries_.erase(at);
    }
}

void MeshCache::Release(GpuMesh& gpu) {
    glDeleteBuffers(1, &gpu.vertexBuffer);
    glDeleteBuffers(1, &gpu.indexBuffer);
    glDeleteVertexArrays(1, &gpu.vertexArray);
}

}  // namespace engine::gl
