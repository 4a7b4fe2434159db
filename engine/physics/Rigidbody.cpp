/*
 * Keeps a body's settings on the component and mirrors them to Bullet while the body is in the
 * world. OnEnable has the world create state_ and RemoveBody clears it; in between, setters also
 * push their change through. Without state_, settings are only stored for the next AddBody, pose
 * setters write the transform, and velocities, forces and move targets are dropped.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/detail/World.h"
#include "engine/reflect/ComponentRegistry.h"

namespace engine {

using physics_detail::FromBt;
using physics_detail::ToBt;

// Does nothing after OnDisable, since RemoveBody has cleared state_. The runtime may already be
// gone, hence the null check, and false keeps RemoveBody from touching this object's transform to
// stop watching it.
Rigidbody::~Rigidbody() {
    if (state_) {
        if (physics_detail::World* world = physics_detail::CurrentWorld()) {
            world->RemoveBody(*this, false);
        }
    }
}

void Rigidbody::OnEnable() {
    Component::OnEnable();
    if (physics_detail::World* world = physics_detail::CurrentWorld()) {
        world->AddBody(*this);
    }
}

void Rigidbody::OnDisable() {
    Component::OnDisable();
    if (state_) {
        physics_detail::CurrentWorld()->RemoveBody(*this);
    }
}

void Rigidbody::SetMass(float mass) {
    // Bullet treats a mass of zero as static, so zero and negative values become 1e-7 and the body
    // stays dynamic.
    mass_ = std::max(mass, 1e-7f);
    if (state_) {
        physics_detail::CurrentWorld()->ApplyBodySettings(*state_);
    }
}

void Rigidbody::SetDrag(float drag) {
    // ApplyBodySettings turns this into Bullet's damping for the fixed step: drag 1 at 0.02 s
    // gives 1 - (1 / 1.02)^50, about 0.63, which slows the body by 1 / 1.02 per step.
    drag_ = std::max(drag, 0.0f);
    if (state_) {
        physics_detail::CurrentWorld()->ApplyBodySettings(*state_);
    }
}

void Rigidbody::SetAngularDrag(float drag) {
    angularDrag_ = std::max(drag, 0.0f);
    if (state_) {
        physics_detail::CurrentWorld()->ApplyBodySettings(*state_);
    }
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (kinematic == isKinematic_) {
        return;
    }
    // Must be stored before ReinsertBody, whose rebuild reads it to choose mass, gravity and
    // activation. Turning kinematic also zeroes both velocities.
    isKinematic_ = kinematic;
    if (state_) {
        // Which pairs a body may form depends on it, and Bullet filters pairs on entry.
        physics_detail::CurrentWorld()->ReinsertBody(*this);
    }
}

void Rigidbody::SetUseGravity(bool use) {
    useGravity_ = use;
    if (state_) {
        physics_detail::CurrentWorld()->ApplyBodySettings(*state_);
    }
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
    // Each frozen axis becomes a factor of 0 that also multiplies the current velocity, so motion
    // along it stops at once and does not return when the axis is freed.
    constraints_ = constraints;
    if (state_) {
        physics_detail::CurrentWorld()->ApplyBodySettings(*state_);
    }
}

void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode mode) {
    // Any mode but Discrete sizes the sweep from the compound's bounding sphere: radius 1 gives a
    // motion threshold of 0.5 and a swept sphere of 0.4.
    detection_ = mode;
    if (state_) {
        physics_detail::CurrentWorld()->ApplyBodySettings(*state_);
    }
}

Vec3 Rigidbody::velocity() const {
    return state_ ? FromBt(state_->body->getLinearVelocity()) : Vec3(0.0f);
}

void Rigidbody::SetVelocity(const Vec3& velocity) {
    if (state_ && !isKinematic_) {
        btRigidBody& body = *state_->body;
        // Bullet's setter ignores the factor, which is 0 on frozen axes: with FreezePositionY, (3,
        // 4, 0) becomes (3, 0, 0).
        body.setLinearVelocity(ToBt(velocity) * body.getLinearFactor());
        body.activate(true);
    }
}

Vec3 Rigidbody::angularVelocity() const {
    return state_ ? FromBt(state_->body->getAngularVelocity()) : Vec3(0.0f);
}

void Rigidbody::SetAngularVelocity(const Vec3& velocity) {
    if (state_ && !isKinematic_) {
        btRigidBody& body = *state_->body;
        body.setAngularVelocity(ToBt(velocity) * body.getAngularFactor());
        body.activate(true);
    }
}

Vec3 Rigidbody::position() const {
    // Transform changes of an inert body are not carried to Bullet, so its pose there can be stale
    // and the transform answers instead.
    return state_ && !state_->Inert() ? FromBt(state_->body->getWorldTransform().getOrigin())
                                      : transform()->position();
}

void Rigidbody::SetPosition(const Vec3& position) {
    if (state_) {
        physics_detail::CurrentWorld()->SetBodyPose(*this, position, rotation());
    } else {
        transform()->SetPosition(position);
    }
}

Quat Rigidbody::rotation() const {
    return state_ && !state_->Inert() ? FromBt(state_->body->getWorldTransform().getRotation())
                                      : transform()->rotation();
}

void Rigidbody::SetRotation(const Quat& rotation) {
    if (state_) {
        physics_detail::CurrentWorld()->SetBodyPose(*this, position(), rotation);
    } else {
        transform()->SetRotation(rotation);
    }
}

// Only records the target. The next step applies it and WriteBack clears the flag, so the last
// call before a step wins; if only one of position and rotation is set, the other keeps its last
// known value.
void Rigidbody::MovePosition(const Vec3& position) {
    if (state_) {
        state_->hasMovePosition = true;
        state_->movePosition = position;
    }
}

void Rigidbody::MoveRotation(const Quat& rotation) {
    if (state_) {
        state_->hasMoveRotation = true;
        state_->moveRotation = glm::normalize(rotation);
    }
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    if (!state_ || isKinematic_) {
        return;
    }
    btRigidBody& body = *state_->body;
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            body.applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Bullet divides by the mass, so multiplying first cancels it: with mass 2, an
            // acceleration of 3 becomes a force of 6 and yields 3 again.
            body.applyCentralForce(f * mass_);
            break;
        case ForceMode::Impulse:
            body.applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            body.applyCentralImpulse(f * mass_);
            break;
    }
    body.activate(true);
}

void Rigidbody::AddRelativeForce(const Vec3& force, ForceMode mode) {
    AddForce(rotation() * force, mode);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    if (!state_ || isKinematic_) {
        return;
    }
    btRigidBody& body = *state_->body;
    const btVector3 t = ToBt(torque);
    const btMatrix3x3& turn = body.getWorldTransform().getBasis();
    // World inertia from the local one; axes with no inertia (frozen) take nothing.
    const btMatrix3x3 inertia = turn.scaled(body.getLocalInertia()) * turn.transpose();
    switch (mode) {
        case ForceMode::Force:
            body.applyTorque(t);
            break;
        case ForceMode::Acceleration:
            // Bullet multiplies torque by the inverse world inertia, which this cancels: with
            // inertia 2 about an axis, a wanted 3 becomes a torque of 6.
            body.applyTorque(inertia * t);
            break;
        case ForceMode::Impulse:
            body.applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            // Already a change of velocity, so inertia plays no part; the factor keeps frozen axes
            // still.
            body.setAngularVelocity(body.getAngularVelocity() + t * body.getAngularFactor());
            break;
    }
    body.activate(true);
}

void Rigidbody::AddRelativeTorque(const Vec3& torque, ForceMode mode) {
    AddTorque(rotation() * torque, mode);
}

bool Rigidbody::IsSleeping() const {
    // True for an inert body, which ApplyBodySettings puts to sleep, and false for one outside the
    // world.
    return state_ && !state_->body->isActive();
}

void Rigidbody::WakeUp() {
    // An inert body (kinematic, no shapes) has nothing to wake for, and stays out of the
    // broadphase while asleep.
    if (state_ && !state_->Inert()) {
        state_->body->activate(true);
    }
}

void RegisterRigidbody(ComponentRegistry& registry) {
    using C = RigidbodyConstraints;
    registry.AddEnum<C>("RigidbodyConstraints", {{"None", C::None},
                                                 {"FreezePositionX", C::FreezePositionX},
                                                 {"FreezePositionY", C::FreezePositionY},
                                                 {"FreezePositionZ", C::FreezePositionZ},
                                                 {"FreezeRotationX", C::FreezeRotationX},
                                                 {"FreezeRotationY", C::FreezeRotationY},
                                                 {"FreezeRotationZ", C::FreezeRotationZ},
                                                 {"FreezePosition", C::FreezePosition},
                                                 {"FreezeRotation", C::FreezeRotation},
                                                 {"FreezeAll", C::FreezeAll}});
    using I = RigidbodyInterpolation;
    registry.AddEnum<I>(
        "RigidbodyInterpolation",
        {{"None", I::None}, {"Interpolate", I::Interpolate}, {"Extrapolate", I::Extrapolate}});
    using D = CollisionDetectionMode;
    registry.AddEnum<D>("CollisionDetectionMode",
                        {{"Discrete", D::Discrete},
                         {"Continuous", D::Continuous},
                         {"ContinuousDynamic", D::ContinuousDynamic},
                         {"ContinuousSpeculative", D::ContinuousSpeculative}});
    // Values set through the registry pass the same setters as code, so a mass of 0, the low end
    // of its range, is stored as 1e-7. The constraints use Flags because their values combine:
    // FreezePosition is 2 | 4 | 8 = 14.
    registry.Add<Rigidbody>("Rigidbody")
        .Property("mass", &Rigidbody::mass, &Rigidbody::SetMass, "mass in kilograms")
        .Range(0, 1e6)
        .Property("drag", &Rigidbody::drag, &Rigidbody::SetDrag,
                  "slowing of motion through the air; 0 none")
        .Range(0, 100000)
        .Property("angularDrag", &Rigidbody::angularDrag, &Rigidbody::SetAngularDrag,
                  "slowing of turning; 0 none")
        .Range(0, 100000)
        .Property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::SetIsKinematic,
                  "moved by its transform only, not by forces")
        .Property("useGravity", &Rigidbody::useGravity, &Rigidbody::SetUseGravity,
                  "pulled by the physics gravity")
        .Flags("constraints", &Rigidbody::constraints, &Rigidbody::SetConstraints,
               "axes along or about which the body may not move")
        .Property("interpolation", &Rigidbody::interpolation, &Rigidbody::SetInterpolation,
                  "smoothing of drawn motion between physics steps")
        .Property("collisionDetectionMode", &Rigidbody::collisionDetectionMode,
                  &Rigidbody::SetCollisionDetectionMode,
                  "how fast bodies are kept from passing through others");
}

}  // namespace engine
