#pragma once

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/geometry/Mesh.h"
#include "engine/render/Renderer.h"

#include <cstdint>
#include <vector>

namespace engine {

class ComponentRegistry;

// Draws a mesh whose vertices follow bones, one bone each and wholly (a figure of solid pieces):
// a vertex whose Mesh::boneIndices() entry is b is given in the local space of `bones[b]` and
// drawn at that bone's world matrix, so posing the bones poses the mesh with no matrix per piece.
// A vertex of a missing or destroyed bone (or of a mesh without one index per vertex: bone 0)
// follows the renderer's own transform. Each submesh draws with the renderer's material for it;
// every renderer sharing a mesh, submesh and material joins one instanced call, the bone matrices
// read by the GPU from one table per frame.
class SkinnedMeshRenderer : public Renderer {
public:
    SkinnedMeshRenderer() : Renderer(Kind::Skinned) {}

    std::vector<Ref<Transform>> bones;

    Mesh* sharedMesh() const { return mesh_.get(); }
    void SetSharedMesh(Mesh* mesh) { mesh_ = Ref<Mesh>(mesh); }

    // Appends the world matrix of every bone the mesh names (bone 0 up to its highest index) to
    // `matrices` and returns the world box around the posed mesh; a point at the object's
    // position without a mesh. Costs one world matrix and one box per bone; the boxes of each
    // bone's vertices are worked out once per mesh version.
    Bounds Pose(std::vector<Mat4>& matrices) const;
    // The same box as Pose.
    Bounds bounds() const override;

private:
    struct BoneBox {
        Bounds local;
        bool used = false;
    };
    const std::vector<BoneBox>& BoneBoxes(const Mesh& mesh) const;
    Bounds PoseInto(std::vector<Mat4>* matrices) const;

    Ref<Mesh> mesh_;
    mutable std::uint64_t boxesMesh_ = 0;
    mutable std::uint64_t boxesVersion_ = 0;
    mutable std::vector<BoneBox> boxes_;
    // Scratch of PoseInto, kept so that posing allocates nothing after the first frame.
    mutable std::vector<const Transform*> resolved_;
};

// Registers SkinnedMeshRenderer (under Renderer: "sharedMesh", "bones") for stage files.
void RegisterSkinnedMeshRenderer(ComponentRegistry& registry);

}  // namespace engine
