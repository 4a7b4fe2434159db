#pragma once

#include "engine/core/Component.h"
#include "engine/core/FlagEnum.h"
#include "engine/math/Math.h"

namespace engine {

class ComponentRegistry;

namespace physics_detail {
struct BodyState;
class World;
}  // namespace physics_detail

enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 1 << 1,
    FreezePositionY = 1 << 2,
    FreezePositionZ = 1 << 3,
    FreezeRotationX = 1 << 4,
    FreezeRotationY = 1 << 5,
    FreezeRotationZ = 1 << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};

template <>
struct IsFlagEnum<RigidbodyConstraints> : std::true_type {};

// Stored for the renderer; the simulation itself always steps at the fixed rate.
enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };

// Discrete tests overlaps at the end of each step; the continuous modes sweep fast bodies so
// that they do not tunnel through thin colliders (all three map to the same swept-sphere test).
enum class CollisionDetectionMode {
    Discrete,
    Continuous,
    ContinuousDynamic,
    ContinuousSpeculative
};

// Force and Acceleration act over the next step; Impulse and VelocityChange change the velocity
// at once. Force and Impulse are divided by the mass; the other two are not.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// A simulated body. Its colliders (on its object and on children without a rigidbody of their
// own) form one compound shape, placed as they were when they joined; its center of mass is the
// transform's origin. After every physics step the body's pose is written to the transform.
// Game code that writes the transform instead teleports the body.
//
// A kinematic body is moved only by game code: MovePosition/MoveRotation carry it to the target
// over the next step, pushing dynamic bodies on the way; writing position() or the transform
// teleports it. Velocities are in world space, angular ones in radians per second.
//
// Disabling the component, or deactivating its object, takes the body out of the world; its
// colliders then follow their transforms (or the next rigidbody up) until it returns.
class Rigidbody : public Component {
public:
    Rigidbody() = default;
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void SetMass(float mass);
    // Damping: each step scales the velocity by 1 / (1 + drag * step).
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool kinematic);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool use);

    Vec3 velocity() const;
    void SetVelocity(const Vec3& velocity);
    Vec3 angularVelocity() const;
    void SetAngularVelocity(const Vec3& velocity);

    RigidbodyConstraints constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints constraints);
    RigidbodyInterpolation interpolation() const { return interpolation_; }
    void SetInterpolation(RigidbodyInterpolation mode) { interpolation_ = mode; }
    CollisionDetectionMode collisionDetectionMode() const { return detection_; }
    void SetCollisionDetectionMode(CollisionDetectionMode mode);

    // The body's pose; setting it teleports the body and its transform.
    Vec3 position() const;
    void SetPosition(const Vec3& position);
    Quat rotation() const;
    void SetRotation(const Quat& rotation);
    // Targets reached at the end of the next step; kinematic bodies sweep there, dynamic ones
    // are placed there.
    void MovePosition(const Vec3& position);
    void MoveRotation(const Quat& rotation);

    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class physics_detail::World;

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool isKinematic_ = false;
    bool useGravity_ = true;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
    CollisionDetectionMode detection_ = CollisionDetectionMode::Discrete;
    physics_detail::BodyState* state_ = nullptr;
};

// Registers Rigidbody for stage files; "constraints" reads as an array of flag names.
void RegisterRigidbody(ComponentRegistry& registry);

}  // namespace engine
