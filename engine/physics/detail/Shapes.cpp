/*
 * Turns a collider's settings and its transform's world matrix into a Bullet shape and the pose to
 * put it at. Scale goes into the shape, position and rotation into the pose, so a move needs only
 * ShapePose while a change of scale needs BuildShape again. Both split the matrix through
 * Decompose. Triangle meshes are cooked once per version by MeshCache, and each collider wraps
 * that shared search tree in a scaled shape of its own.
 */
#include "engine/physics/detail/Shapes.h"

#include "engine/core/Transform.h"
#include "engine/geometry/Mesh.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/Proxies.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <algorithm>

namespace engine::physics_detail {
namespace {

// Offset of the shape in the collider's local space. A mesh's vertices already carry theirs, so it
// adds none.
Vec3 ShapeCenter(const Collider& collider) {
    switch (collider.shape()) {
        case Collider::Shape::Box:
            return static_cast<const BoxCollider&>(collider).center();
        case Collider::Shape::Sphere:
            return static_cast<const SphereCollider&>(collider).center();
        case Collider::Shape::Capsule:
            return static_cast<const CapsuleCollider&>(collider).center();
        case Collider::Shape::Mesh:
        case Collider::Shape::Controller:
            return Vec3(0.0f);
    }
    return Vec3(0.0f);
}

}  // namespace

std::shared_ptr<CookedMesh> MeshCache::Cook(const Mesh& mesh) {
    // Swept on each call, so entries of meshes no longer in use don't pile up.
    std::erase_if(meshes_, [](const auto& entry) { return entry.second.expired(); });
    // An edited mesh gets an entry of its own, while colliders built from the older version keep
    // theirs.
    const auto key = std::make_pair(mesh.InstanceId(), mesh.version());
    if (auto it = meshes_.find(key); it != meshes_.end()) {
        if (auto shared = it->second.lock()) {
            return shared;
        }
    }
    if (mesh.triangleCount() == 0) {
        return nullptr;
    }
    auto cooked = std::make_shared<CookedMesh>();
    cooked->indices = mesh.triangles();
    cooked->vertices.reserve(mesh.vertices().size() * 3);
    for (const Vec3& v : mesh.vertices()) {
        cooked->vertices.insert(cooked->vertices.end(), {v.x, v.y, v.z});
    }
    // Bullet keeps pointers into both buffers rather than copies, so the vectors must not change
    // size from here on. CookedMesh's member order matters too: the shape is destroyed first, then
    // the array, then the buffers.
    cooked->array = std::make_unique<btTriangleIndexVertexArray>(
        mesh.triangleCount(), cooked->indices.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(mesh.vertices().size()), cooked->vertices.data(),
        static_cast<int>(3 * sizeof(float)));
    cooked->shape = std::make_unique<btBvhTriangleMeshShape>(cooked->array.get(), true, true);
    meshes_[key] = cooked;
    return cooked;
}

Placement Decompose(const Mat4& m) {
    Placement out;
    out.position = Vec3(m[3]);
    const Vec3 x(m[0]);
    const Vec3 y(m[1]);
    const Vec3 z(m[2]);
    out.scale = {glm::length(x), glm::length(y), glm::length(z)};
    // An axis shrunk to nothing has no direction, and dividing by its length would give infinities
    // or NaN. The rotation falls back to identity while the measured scale is still reported.
    if (out.scale.x < 1e-12f || out.scale.y < 1e-12f || out.scale.z < 1e-12f) {
        out.rotation = math::Identity();
    } else {
        out.rotation =
            glm::normalize(glm::quat_cast(Mat3(x / out.scale.x, y / out.scale.y, z / out.scale.z)));
    }
    return out;
}

btTransform ShapePose(const Collider& collider, const Mat4& world) {
    const Placement placement = Decompose(world);
    // The center goes through the whole matrix, so scale moves it: (1, 0, 0) at scale 2 lands two
    // units along the rotated x axis.
    const Vec3 center = Vec3(world * Vec4(ShapeCenter(collider), 1.0f));
    return ToBt(center, placement.rotation);
}

void BuildShape(ColliderState& state, MeshCache& meshes) {
    const Collider& collider = *state.collider;
    const Vec3 scale = glm::abs(Decompose(collider.transform()->localToWorldMatrix()).scale);
    state.scale = scale;
    // The scaled mesh shape points into the cooked mesh without owning it, so it is dropped first.
    state.shape.reset();
    state.mesh.reset();
    switch (collider.shape()) {
        case Collider::Shape::Box: {
            // Bullet takes half extents: size 2 at scale 3 gives 3. The floor keeps a flat box
            // from having no thickness.
            const Vec3 half = glm::max(
                static_cast<const BoxCollider&>(collider).size() * scale * 0.5f, Vec3(1e-4f));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            // Bullet keeps its margin inside the box; thin boxes need a thinner one.
            box->setMargin(std::min(0.04f, 0.5f * std::min(half.x, std::min(half.y, half.z))));
            state.shape = std::move(box);
            break;
        }
        case Collider::Shape::Sphere: {
            // A sphere can't stretch, so the largest axis counts: radius 0.5 at scale (1, 3, 2)
            // becomes 1.5.
            const float s = std::max(scale.x, std::max(scale.y, scale.z));
            state.shape = std::make_unique<btSphereShape>(
                std::max(1e-4f, static_cast<const SphereCollider&>(collider).radius() * s));
            break;
        }
        case Collider::Shape::Capsule: {
            const auto& capsule = static_cast<const CapsuleCollider&>(collider);
            const float r = std::max(1e-4f, capsule.WorldRadius());
            // Bullet's capsule height leaves out the caps: radius 0.5 with a half segment of 0.5
            // gives height 1 and a capsule 2 units long.
            const float segment = 2.0f * capsule.WorldHalfSegment();
            switch (capsule.direction()) {
                case 0:
                    state.shape = std::make_unique<btCapsuleShapeX>(r, segment);
                    break;
                case 2:
                    state.shape = std::make_unique<btCapsuleShapeZ>(r, segment);
                    break;
                default:
                    state.shape = std::make_unique<btCapsuleShape>(r, segment);
                    break;
            }
            break;
        }
        case Collider::Shape::Mesh: {
            const Mesh* mesh = static_cast<const MeshCollider&>(collider).sharedMesh();
            state.mesh = mesh ? meshes.Cook(*mesh) : nullptr;
            if (state.mesh) {
                const Vec3 signedScale =
                    Decompose(collider.transform()->localToWorldMatrix()).scale;
                // The wrapper applies the scale during queries, so colliders of different scales
                // share one tree; state.mesh keeps that tree alive.
                state.shape = std::make_unique<btScaledBvhTriangleMeshShape>(
                    state.mesh->shape.get(), ToBt(signedScale));
            }
            break;
        }
        case Collider::Shape::Controller: {
            const auto& controller = static_cast<const CharacterController&>(collider);
            state.shape = std::make_unique<btCapsuleShape>(
                std::max(1e-4f, controller.WorldRadius()), 2.0f * controller.WorldHalfSegment());
            break;
        }
    }
}

}  // namespace engine::physics_detail
