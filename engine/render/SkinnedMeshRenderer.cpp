/*
 * Poses a mesh by its bones and computes the world box around the result. Pose() and bounds()
 * share PoseInto, which gets one local box per bone from BoneBoxes, finds the transform each bone
 * follows and merges the moved boxes. The cached boxes and the scratch list are written from const
 * methods, so one renderer must not be posed or measured on two threads at once.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/reflect/ComponentRegistry.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

const std::vector<SkinnedMeshRenderer::BoneBox>& SkinnedMeshRenderer::BoneBoxes(
    const Mesh& mesh) const {
    // The mesh's id and version together are the key, so both another mesh and a new version of
    // the same one rebuild the boxes.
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
        // The list grows to the highest index met: vertices on bones 0 and 3 give four entries,
        // with 1 and 2 left unused.
        if (bone >= boxes_.size()) {
            boxes_.resize(bone + 1);
        }
        BoneBox& box = boxes_[bone];
        if (box.used) {
            box.local.Encapsulate(vertices[v]);
        } else {
            // The first vertex starts the box; merging it into a default box could stretch that
            // box to a place with no vertices.
            box.local = Bounds(vertices[v], Vec3(0.0f));
            box.used = true;
        }
    }
    return boxes_;
}

Bounds SkinnedMeshRenderer::Pose(std::vector<Mat4>& matrices) const {
    return PoseInto(&matrices);
}

Bounds SkinnedMeshRenderer::bounds() const {
    return PoseInto(nullptr);
}

Bounds SkinnedMeshRenderer::PoseInto(std::vector<Mat4>* matrices) const {
    const Mesh* mesh = mesh_.get();
    // Nothing is appended to `matrices` in this case, so a caller cannot count on at least one new
    // entry.
    if (!mesh || mesh->vertices().empty()) {
        return Bounds(transform()->position(), Vec3(0.0f));
    }
    const std::vector<BoneBox>& boxes = BoneBoxes(*mesh);
    // Bones are resolved, then placed, then boxed, each in a loop of its own, so the cache misses
    // on scattered references and transforms of one loop overlap rather than queue.
    resolved_.resize(boxes.size());
    for (std::size_t bone = 0; bone < boxes.size(); ++bone) {
        // `bones` may be shorter than the mesh's indices demand, hence the range test before the
        // lookup.
        const Transform* placed = bone < bones.size() ? bones[bone].get() : nullptr;
        resolved_[bone] = placed ? placed : transform();
    }
    // The caller's list may already hold other matrices: if it had 10, bone 2 of this mesh is
    // found at 12. Unused bones get a matrix too, since skipping one would shift all the bones
    // after it.
    const std::size_t first = matrices ? matrices->size() : 0;
    for (const Transform* bone : resolved_) {
        const Mat4& matrix = bone->localToWorldMatrix();
        if (matrices) {
            matrices->push_back(matrix);
        }
    }
    Bounds out;
    bool empty = true;
    for (std::size_t bone = 0; bone < boxes.size(); ++bone) {
        // No vertex follows this bone, so its empty box must not widen the result.
        if (!boxes[bone].used) {
            continue;
        }
        const Bounds world =
            WorldBounds(boxes[bone].local, matrices ? (*matrices)[first + bone]
                                                    : resolved_[bone]->localToWorldMatrix());
        if (empty) {
            out = world;
            empty = false;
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
