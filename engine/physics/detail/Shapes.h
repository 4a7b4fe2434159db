#pragma once

// Internal to engine/physics: Bullet shapes built from the collider components, and the cooked
// triangle meshes that mesh colliders share.

#include "engine/math/Math.h"

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace engine {
class Collider;
class Mesh;
}  // namespace engine

namespace engine::physics_detail {

struct ColliderState;

// A mesh's triangles and search tree, shared by every collider using the same mesh version.
struct CookedMesh {
    std::vector<float> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

// Cooked meshes by mesh and version. The cache holds them weakly: a cooked mesh lives while a
// collider uses it, and cooking again after that builds it anew.
class MeshCache {
public:
    // The cooked form of the mesh's current version; none for a mesh without triangles.
    std::shared_ptr<CookedMesh> Cook(const Mesh& mesh);

private:
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::weak_ptr<CookedMesh>> meshes_;
};

struct Placement {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};

// Position, rotation and scale (lengths of the axes) of a world matrix without shear.
Placement Decompose(const Mat4& m);

// World pose of a collider's shape (its center placed, scale left to the shape); controllers
// place their capsules themselves.
btTransform ShapePose(const Collider& collider, const Mat4& world);

// Builds the collider's shape anew at its transform's current scale, recording that scale. A
// mesh collider without triangles gets no shape.
void BuildShape(ColliderState& state, MeshCache& meshes);

}  // namespace engine::physics_detail
