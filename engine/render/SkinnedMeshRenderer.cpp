#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/reflect/ComponentRegistry.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

const std::vector<SkinnedMeshRenderer::BoneBox>& SkinnedMeshRenderer::BoneBoxes(
    const Mesh& mesh) const {
    if (boxesMesh_ == mesh.InstanceId() && boxesVersion_ == mesh.version()) {
        return boxes_;
    }
    boxesMesh_ = mesh.InstanceId();
    boxesVersion_ = mesh.version();
    boxes_.clear();
    const std::vector<Vec3>& vertices = mesh.vertices();
    const std::vector<std::uint8_t>& indices = mesh.boneIndices();
    const bool indexed = indices.size() == vertices.size();
    for (std::size_t v = 0; v < vertices.size(); ++v) {
        const std::size_t bone = indexed ? indices[v] : 0;
        if (bone >= boxes_.size()) {
            boxes_.resize(bone + 1);
        }
        BoneBox& box = boxes_[bone];
        if (box.used) {
            box.local.Encapsulate(vertices[v]);
        } else {
            box.local = Bounds(vertices[v], Vec3(0.0f));
            box.used = true;
        }
    }
    return boxes_;
}

const Mat4& SkinnedMeshRenderer::BoneMatrix(std::size_t bone) const {
    const Transform* placed = bone < bones.size() ? bones[bone].get() : nullptr;
    return (placed ? placed : transform())->localToWorldMatrix();
}

Bounds SkinnedMeshRenderer::Pose(std::vector<Mat4>& matrices) const {
    return PoseInto(&matrices);
}

Bounds SkinnedMeshRenderer::bounds() const {
    return PoseInto(nullptr);
}

Bounds SkinnedMeshRenderer::PoseInto(std::vector<Mat4>* matrices) const {
    const Mesh* mesh = mesh_.get();
    if (!mesh || mesh->vertices().empty()) {
        return Bounds(transform()->position(), Vec3(0.0f));
    }
    const std::vector<BoneBox>& boxes = BoneBoxes(*mesh);
    Bounds out;
    bool first = true;
    for (std::size_t bone = 0; bone < boxes.size(); ++bone) {
        const Mat4& matrix = BoneMatrix(bone);
        if (matrices) {
            matrices->push_back(matrix);
        }
        if (!boxes[bone].used) {
            continue;
        }
        const Bounds world = WorldBounds(boxes[bone].local, matrix);
        if (first) {
            out = world;
            first = false;
        } else {
            out.Encapsulate(world);
        }
    }
    return out;
}

void RegisterSkinnedMeshRenderer(ComponentRegistry& registry) {
    registry.Add<SkinnedMeshRenderer, Renderer>("SkinnedMeshRenderer")
        .Property("sharedMesh", &SkinnedMeshRenderer::sharedMesh,
                  &SkinnedMeshRenderer::SetSharedMesh,
                  "the mesh asset drawn; its bone indices name entries of bones")
        .Field("bones", &SkinnedMeshRenderer::bones,
               "the transforms the mesh's vertices follow, by the mesh's bone index");
}

}  // namespace engine
