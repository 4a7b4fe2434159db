#pragma once

#include "engine/core/FlagEnum.h"
#include "engine/math/Math.h"

#include <vector>

namespace engine {

class CharacterController;
class Collider;
class GameObject;
class Rigidbody;
class Transform;

// What CharacterController::Move touched; combinable bits.
enum class CollisionFlags : int { None = 0, Sides = 1, Above = 2, Below = 4 };

template <>
struct IsFlagEnum<CollisionFlags> : std::true_type {};

// One point of a contact between two colliders, seen from the receiving side.
struct ContactPoint {
    Vec3 point{0.0f};
    // Points from the other collider toward this one.
    Vec3 normal{0.0f};
    // Negative while the shapes overlap; contacts are reported from 0.01 apart.
    float separation = 0.0f;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// A contact between two solid colliders in the last physics step, as told to one of the two
// sides: begun (Enter), going on (Stay) or ended (Exit, which has no contact points and zero
// velocity and impulse). Contacts that break for less than 0.1 s count as continuing. Pointers
// are valid for the duration of the callback.
struct Collision {
    Collider* collider = nullptr;    // the other side's collider
    Rigidbody* rigidbody = nullptr;  // the other side's rigidbody, or none
    // Velocity of the other side relative to this one, as they met (before the step resolved it).
    Vec3 relativeVelocity{0.0f};
    // Total impulse the step applied to resolve the contact.
    Vec3 impulse{0.0f};
    std::vector<ContactPoint> contacts;

    GameObject* gameObject() const;
    Transform* transform() const;
};

// What a character controller touched during Move, told to the controller's own object.
struct ControllerColliderHit {
    CharacterController* controller = nullptr;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Vec3 point{0.0f};
    // Surface normal at the touch, facing the controller.
    Vec3 normal{0.0f};
    Vec3 moveDirection{0.0f};
    // How far the controller moved in this Move.
    float moveLength = 0.0f;

    GameObject* gameObject() const;
    Transform* transform() const;
};

}  // namespace engine
