/*
 * Ties collider components to the physics world and computes their world-space bounds and
 * dimensions. Enabling adds a collider to the current world and disabling removes it; in between,
 * setters store a value and call ShapeChanged, which rebuilds the collider only while it has world
 * state. Bounds are worked out from the transform on each call, so they do not depend on the
 * collider being in the world. The accessors of the hit and collision structs are here too.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/geometry/Mesh.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/detail/World.h"
#include "engine/reflect/ComponentRegistry.h"

#include <algorithm>

namespace engine {
namespace {

// Axis-aligned box around a transformed local box, found without visiting its eight corners: each
// matrix column, made absolute, adds its reach times the local half extent. A box with half
// extents of 1 turned 45 degrees about y reaches 0.707 + 0.707 = 1.414 along x and z and still 1
// along y. Translation affects only the centre.
Bounds TransformBounds(const Mat4& m, const Vec3& localCenter, const Vec3& localExtents) {
    const Vec3 center(m * Vec4(localCenter, 1.0f));
    const Mat3 linear(m);
    const Vec3 extents = glm::abs(linear[0]) * localExtents.x +
                         glm::abs(linear[1]) * localExtents.y +
                         glm::abs(linear[2]) * localExtents.z;
    return Bounds(center, extents * 2.0f);
}

// Signs are dropped so that a mirrored scale counts by its size: (-3, 1, 2) gives 3.
float MaxAbs(const Vec3& v) {
    return std::max(std::abs(v.x), std::max(std::abs(v.y), std::abs(v.z)));
}

}  // namespace

Collider::~Collider() {
    // Removed without its hooks (added while its object was being destroyed).
    if (state_) {
        // The world can be gone before its last colliders are, and then there is nothing left to
        // remove.
        if (physics_detail::World* world = physics_detail::CurrentWorld()) {
            world->RemoveCollider(*this, false);
        }
    }
}

void Collider::SetIsTrigger(bool trigger) {
    // Setting the same value again must not cost a rebuild, and a character controller never
    // becomes a trigger.
    if (trigger == isTrigger_ || shape_ == Shape::Controller) {
        return;
    }
    isTrigger_ = trigger;
    ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
    return physics_detail::World::AttachedBody(*this);
}

void Collider::OnEnable() {
    Component::OnEnable();
    if (physics_detail::World* world = physics_detail::CurrentWorld()) {
        world->AddCollider(*this);
    }
}

void Collider::OnDisable() {
    Component::OnDisable();
    if (state_) {
        physics_detail::CurrentWorld()->RemoveCollider(*this);
    }
}

// Values set while the collider is out of the world just stay in the fields.
void Collider::ShapeChanged() {
    if (state_) {
        physics_detail::CurrentWorld()->RebuildCollider(*this);
    }
}

void BoxCollider::SetCenter(const Vec3& center) {
    center_ = center;
    ShapeChanged();
}

void BoxCollider::SetSize(const Vec3& size) {
    size_ = glm::abs(size);
    ShapeChanged();
}

// Uses the full matrix rather than position, rotation and scale, so any skew inherited from scaled
// parents is included. The halving turns edge lengths into half extents.
Bounds BoxCollider::bounds() const {
    return TransformBounds(transform()->localToWorldMatrix(), center_, size_ * 0.5f);
}

void SphereCollider::SetCenter(const Vec3& center) {
    center_ = center;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    radius_ = std::abs(radius);
    ShapeChanged();
}

// Rotation moves only the centre, since a sphere looks the same from every side.
Bounds SphereCollider::bounds() const {
    const Vec3 center = transform()->TransformPoint(center_);
    const float r = radius_ * MaxAbs(transform()->lossyScale());
    return Bounds(center, Vec3(2.0f * r));
}

void CapsuleCollider::SetCenter(const Vec3& center) {
    center_ = center;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    radius_ = std::abs(radius);
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    height_ = std::abs(height);
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    // The value indexes vector components below, so it must stay within 0..2: 5 becomes 2 and -1
    // becomes 0.
    direction_ = std::clamp(axis, 0, 2);
    ShapeChanged();
}

// Takes the larger scale of the two axes across the capsule. The modulo finds them: direction 1
// (y) gives 2 and 0, that is z and x.
float CapsuleCollider::WorldRadius() const {
    const Vec3 scale = glm::abs(transform()->lossyScale());
    const int a = (direction_ + 1) % 3;
    const int b = (direction_ + 2) % 3;
    return radius_ * std::max(scale[a], scale[b]);
}

// Cylinder half length left after taking off one cap. Radius 0.5 and height 2 along y at scale (3,
// 1, 1) give a radius of 1.5 and 1 - 1.5 = -0.5, which clamps to 0 and leaves a sphere.
float CapsuleCollider::WorldHalfSegment() const {
    const float length = height_ * std::abs(transform()->lossyScale()[direction_]);
    return std::max(0.0f, 0.5f * length - WorldRadius());
}

Bounds CapsuleCollider::bounds() const {
    const Vec3 center = transform()->TransformPoint(center_);
    Vec3 axis(0.0f);
    axis[direction_] = 1.0f;
    // The segment's reach along each world axis plus the radius on all sides. A default capsule
    // rolled onto the x axis reaches 0.5 + 0.5 = 1 along x and 0.5 along y and z. The absolute
    // value is needed because the turned axis may point in a negative direction.
    const Vec3 reach =
        glm::abs(transform()->rotation() * axis) * WorldHalfSegment() + Vec3(WorldRadius());
    return Bounds(center, reach * 2.0f);
}

// Assigning the mesh already in use still triggers a rebuild, which is how edits to its geometry
// are picked up. An equality shortcut like the one in SetIsTrigger would break that.
void MeshCollider::SetSharedMesh(Mesh* mesh) {
    sharedMesh_ = mesh;
    ShapeChanged();
}

Bounds MeshCollider::bounds() const {
    const Mesh* mesh = sharedMesh_.get();
    // With no mesh, or one since destroyed, the bounds shrink to a point at the transform's
    // position.
    if (!mesh) {
        return Bounds(transform()->position(), Vec3(0.0f));
    }
    return TransformBounds(transform()->localToWorldMatrix(), mesh->bounds().center,
                           mesh->bounds().extents);
}

// These accessors return null when there is no collider, so a hit that was never filled in can be
// asked too.
Transform* RaycastHit::transform() const {
    return collider ? collider->transform() : nullptr;
}
Rigidbody* RaycastHit::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}
GameObject* Collision::gameObject() const {
    return collider ? collider->gameObject() : nullptr;
}
Transform* Collision::transform() const {
    return collider ? collider->transform() : nullptr;
}
GameObject* ControllerColliderHit::gameObject() const {
    return collider ? collider->gameObject() : nullptr;
}
Transform* ControllerColliderHit::transform() const {
    return collider ? collider->transform() : nullptr;
}

void RegisterColliders(ComponentRegistry& registry) {
    // The base carries isTrigger, and the concrete shapes below name Collider as their base
    // instead of declaring it again.
    registry.Add<Collider>("Collider")
        .Category("collider")
        .Property("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger,
                  "reports contacts without blocking anything");
    registry.Add<BoxCollider, Collider>("BoxCollider")
        .Property("center", &BoxCollider::center, &BoxCollider::SetCenter,
                  "centre of the shape in the object's local space")
        .Property("size", &BoxCollider::size, &BoxCollider::SetSize,
                  "edge lengths of the box, local units")
        .Range(0, 100000);
    registry.Add<SphereCollider, Collider>("SphereCollider")
        .Property("center", &SphereCollider::center, &SphereCollider::SetCenter,
                  "centre of the shape in the object's local space")
        .Property("radius", &SphereCollider::radius, &SphereCollider::SetRadius,
                  "radius of the shape, local units")
        .Range(0, 100000);
    registry.Add<CapsuleCollider, Collider>("CapsuleCollider")
        .Property("center", &CapsuleCollider::center, &CapsuleCollider::SetCenter,
                  "centre of the shape in the object's local space")
        .Property("radius", &CapsuleCollider::radius, &CapsuleCollider::SetRadius,
                  "radius of the shape, local units")
        .Range(0, 100000)
        .Property("height", &CapsuleCollider::height, &CapsuleCollider::SetHeight,
                  "length of the capsule, caps included, local units")
        .Range(0, 100000)
        .Property("direction", &CapsuleCollider::direction, &CapsuleCollider::SetDirection,
                  "axis the capsule lies along: 0 x, 1 y, 2 z")
        .Range(0, 2);
    registry.Add<MeshCollider, Collider>("MeshCollider")
        .Property("sharedMesh", &MeshCollider::sharedMesh, &MeshCollider::SetSharedMesh,
                  "the mesh asset whose triangles collide")
        .Required();
}

}  // namespace engine
