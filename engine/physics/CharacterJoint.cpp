/*
 * Keeps a joint's settings and tells the physics world when the joint appears, changes or goes
 * away. Enabling adds it to the current world and disabling removes it; state_ is non-null while
 * the world holds something for it. Each setter stores its value and then calls Changed, which
 * rebuilds the joint only if such state exists, so a joint can be configured before it is enabled.
 */
#include "engine/physics/CharacterJoint.h"

#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/World.h"
#include "engine/reflect/ComponentRegistry.h"

namespace engine {

// Covers a joint that still has world state when it dies. The world itself may already be gone by
// then, hence the extra null check that OnDisable does without.
CharacterJoint::~CharacterJoint() {
    if (state_) {
        if (physics_detail::World* world = physics_detail::CurrentWorld()) {
            world->RemoveJoint(*this);
        }
    }
}

void CharacterJoint::OnEnable() {
    Component::OnEnable();
    if (physics_detail::World* world = physics_detail::CurrentWorld()) {
        world->AddJoint(*this);
    }
}

void CharacterJoint::OnDisable() {
    Component::OnDisable();
    if (state_) {
        physics_detail::CurrentWorld()->RemoveJoint(*this);
    }
}

// The new value has to be in its field before this call, because the world is handed only the
// joint and reads the settings from it.
void CharacterJoint::Changed() {
    if (state_) {
        physics_detail::CurrentWorld()->RebuildJoint(*this);
    }
}

// The flag is kept apart from the reference because both a body never given and one since
// destroyed read as null. The first holds the joint to the world, the second makes it hold
// nothing. Passing null clears the flag and so returns to the first case.
void CharacterJoint::SetConnectedBody(Rigidbody* body) {
    connectedBody_ = body;
    hasConnectedBody_ = body != nullptr;
    Changed();
}

void CharacterJoint::SetAnchor(const Vec3& anchor) {
    anchor_ = anchor;
    Changed();
}

void CharacterJoint::SetAxis(const Vec3& axis) {
    axis_ = axis;
    Changed();
}

void CharacterJoint::SetSwingAxis(const Vec3& axis) {
    swingAxis_ = axis;
    Changed();
}

void CharacterJoint::SetLowTwistLimit(float degrees) {
    lowTwistLimit_ = degrees;
    Changed();
}

void CharacterJoint::SetHighTwistLimit(float degrees) {
    highTwistLimit_ = degrees;
    Changed();
}

void CharacterJoint::SetSwing1Limit(float degrees) {
    swing1Limit_ = degrees;
    Changed();
}

void CharacterJoint::SetSwing2Limit(float degrees) {
    swing2Limit_ = degrees;
    Changed();
}

void CharacterJoint::SetEnableCollision(bool enable) {
    enableCollision_ = enable;
    Changed();
}

void RegisterCharacterJoint(ComponentRegistry& registry) {
    using J = CharacterJoint;
    // The joint acts on the body of its own object, so a Rigidbody is required beside it.
    registry.Add<J>("CharacterJoint")
        .Property("connectedBody", &J::connectedBody, &J::SetConnectedBody,
                  "the parent bone's body this one hangs from")
        .Property("anchor", &J::anchor, &J::SetAnchor, "pivot point in the object's local space")
        .Property("axis", &J::axis, &J::SetAxis, "twist axis, local")
        .Property("swingAxis", &J::swingAxis, &J::SetSwingAxis, "first swing axis, local")
        .Property("lowTwistLimit", &J::lowTwistLimit, &J::SetLowTwistLimit,
                  "lowest twist about axis, degrees")
        .Range(-180, 180)
        .Property("highTwistLimit", &J::highTwistLimit, &J::SetHighTwistLimit,
                  "highest twist about axis, degrees")
        .Range(-180, 180)
        .Property("swing1Limit", &J::swing1Limit, &J::SetSwing1Limit,
                  "largest swing about swingAxis, degrees")
        .Range(0, 180)
        .Property("swing2Limit", &J::swing2Limit, &J::SetSwing2Limit,
                  "largest swing about the third axis, degrees")
        .Range(0, 180)
        .Property("enableCollision", &J::enableCollision, &J::SetEnableCollision,
                  "the two bodies collide with each other")
        .Requires<Rigidbody>();
}

}  // namespace engine
