#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Bounds.h"
#include "engine/math/Math.h"

namespace engine {

class ComponentRegistry;

class Mesh;
class Rigidbody;

namespace physics_detail {
struct ColliderState;
class World;
}  // namespace physics_detail

// A shape that takes part in the physics world while it is enabled on an active object.
//
// Without a rigidbody (its own or a parent's) a collider follows its transform, scale included:
// moving the transform moves the shape (for queries, triggers and controllers at once, for
// bodies at the next step). With one, it becomes part of that rigidbody's body and moves with it.
//
// Trigger colliders do not block; they report OnTriggerEnter/Stay/Exit to both objects when the
// other side or they themselves have a rigidbody or are a character controller. Stay comes in
// every step of the overlap, the Enter step included. A collider that is disabled or destroyed
// while it overlaps ends its pairs silently: no Exit is sent to either side, and enabling it
// again inside the other shape sends Enter anew.
//
// Solid colliders report OnCollisionEnter/Stay/Exit to both objects when at least one side is a
// simulated (non-kinematic) body, in the same order and under the same disable and destroy rules:
// Enter once, Stay in every step in which the shapes touch (the Enter step included), Exit once
// after the contact has been broken for more than 0.1 s (shorter breaks continue the contact).
class Collider : public Component {
public:
    enum class Shape { Box, Sphere, Capsule, Mesh, Controller };

    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);

    // World-space bounds of the shape as its transform now places it.
    virtual Bounds bounds() const = 0;
    // The rigidbody whose body this collider is part of: its own object's, or the nearest
    // parent's; none while it follows its transform.
    Rigidbody* attachedRigidbody() const;

    Shape shape() const { return shape_; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    explicit Collider(Shape shape) : shape_(shape) {}
    // The shape's dimensions changed: rebuild it in the world.
    void ShapeChanged();
    bool inWorld() const { return state_ != nullptr; }

private:
    friend class physics_detail::World;

    Shape shape_;
    bool isTrigger_ = false;
    physics_detail::ColliderState* state_ = nullptr;
};

// A box of `size` around `center`, both in the transform's local space.
class BoxCollider : public Collider {
public:
    BoxCollider() : Collider(Shape::Box) {}
    Vec3 center() const { return center_; }
    void SetCenter(const Vec3& center);
    Vec3 size() const { return size_; }
    void SetSize(const Vec3& size);
    Bounds bounds() const override;

private:
    Vec3 center_{0.0f};
    Vec3 size_{1.0f};
};

// A sphere; a non-uniform scale uses its largest axis for the radius.
class SphereCollider : public Collider {
public:
    SphereCollider() : Collider(Shape::Sphere) {}
    Vec3 center() const { return center_; }
    void SetCenter(const Vec3& center);
    float radius() const { return radius_; }
    void SetRadius(float radius);
    Bounds bounds() const override;

private:
    Vec3 center_{0.0f};
    float radius_ = 0.5f;
};

// A capsule along a local axis (0 = x, 1 = y, 2 = z); height is the full length, end caps
// included, and never less than twice the radius.
class CapsuleCollider : public Collider {
public:
    CapsuleCollider() : Collider(Shape::Capsule) {}
    Vec3 center() const { return center_; }
    void SetCenter(const Vec3& center);
    float radius() const { return radius_; }
    void SetRadius(float radius);
    float height() const { return height_; }
    void SetHeight(float height);
    int direction() const { return direction_; }
    void SetDirection(int axis);
    Bounds bounds() const override;

    // Radius and half length of the central segment after the transform's scale.
    float WorldRadius() const;
    float WorldHalfSegment() const;

private:
    Vec3 center_{0.0f};
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

// The triangles of a mesh, in the transform's local space. The collider reads the mesh when it
// is assigned (or the collider enabled): changes to the mesh afterwards take effect when it is
// assigned again. Meshes with the same geometry version share one search tree.
class MeshCollider : public Collider {
public:
    MeshCollider() : Collider(Shape::Mesh) {}
    Mesh* sharedMesh() const { return sharedMesh_.get(); }
    void SetSharedMesh(Mesh* mesh);
    Bounds bounds() const override;

private:
    Ref<Mesh> sharedMesh_;
};

// Registers the collider base "Collider" (category "collider": "isTrigger") and BoxCollider,
// SphereCollider, CapsuleCollider and MeshCollider for stage files.
void RegisterColliders(ComponentRegistry& registry);

}  // namespace engine
