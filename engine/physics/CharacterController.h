#pragma once

#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"

namespace engine {

class ComponentRegistry;

// An upright capsule moved by game code rather than by forces: Move sweeps it along the motion,
// sliding along what it touches and stepping up ledges no higher than stepOffset. It keeps
// skinWidth of clearance from everything it stands on or leans against.
//
// It is solid to every non-trigger collider on a layer its own layer collides with, other
// controllers included; it ignores triggers for movement but sets them off, and ray casts hit
// it. Rigid bodies neither move it nor are pushed by it (they pass through it).
//
// The capsule never turns with its transform: its axis is the world's up. `center` is an
// offset from the transform's position scaled by the transform's scale; the radius scales with
// the larger horizontal scale, the height with the vertical one.
//
// Move costs a query of the controllers' own grid and of Bullet's tree for rigid bodies, and
// reads the static shapes (mesh triangles, boxes) cached for the tile of space it moves in,
// which a crowd shares; the contact resolution is the controller's own, so thousands of
// controllers can move every step without allocating. Triggers and ray casts find controllers
// through the same grid.
class CharacterController : public Collider {
public:
    CharacterController() : Collider(Shape::Controller) {}

    float radius() const { return radius_; }
    void SetRadius(float radius);
    float height() const { return height_; }
    void SetHeight(float height);
    Vec3 center() const { return center_; }
    void SetCenter(const Vec3& center);
    // Steepest ground, in degrees, that counts as ground (Below) rather than wall (Sides).
    float slopeLimit = 45.0f;
    float stepOffset = 0.3f;
    float skinWidth = 0.08f;
    // Moves shorter than this leave the controller and its flags as they are; velocity reads 0.
    float minMoveDistance = 0.001f;

    // Moves by `motion` (world units) and returns what was touched on the way. Calls
    // OnControllerColliderHit on the controller's own object once per collider touched, after
    // the transform is placed. A disabled controller does not move and returns None.
    CollisionFlags Move(const Vec3& motion);

    CollisionFlags collisionFlags() const { return flags_; }
    bool isGrounded() const { return HasFlag(flags_, CollisionFlags::Below); }
    // The last Move's actual displacement divided by the step it ran in (the fixed step inside
    // physics steps, the frame time otherwise).
    Vec3 velocity() const { return velocity_; }

    Bounds bounds() const override;

    // World placement of the capsule: center, radius and the half length of its central
    // segment (height / 2 - radius), after scale.
    struct WorldCapsule {
        Vec3 center;
        float radius;
        float halfSegment;
    };
    WorldCapsule worldCapsule() const;
    Vec3 WorldCenter() const { return worldCapsule().center; }
    float WorldRadius() const { return worldCapsule().radius; }
    float WorldHalfSegment() const { return worldCapsule().halfSegment; }

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    Vec3 center_{0.0f};
    CollisionFlags flags_ = CollisionFlags::None;
    Vec3 velocity_{0.0f};
};

// Registers CharacterController (under Collider) for stage files.
void RegisterCharacterController(ComponentRegistry& registry);

}  // namespace engine
