#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace engine {

class ComponentRegistry;

class Rigidbody;

namespace physics_detail {
struct JointState;
class World;
}  // namespace physics_detail

// A ball-and-socket joint with a twist and two swing limits, as between the limbs of a ragdoll.
// It links the rigidbody on its own object to `connectedBody` at `anchor` (local to its object).
// `axis` is the twist axis and `swingAxis` the axis of swing 1, both local; swing 2 turns about
// their cross product. Limits are in degrees: twist within [lowTwistLimit, highTwistLimit],
// swings within +-swing1Limit and +-swing2Limit. The pose of the two bodies when the joint comes
// into effect (enabled with both bodies in the world) is its rest pose.
//
// The joint is in effect while it is enabled and both bodies are in the world; it comes back by
// itself when a body returns. Without a connected body it holds its own body to the world; once
// its connected body is destroyed it holds nothing. The two bodies do not collide with each other
// unless enableCollision is set.
class CharacterJoint : public Component {
public:
    ~CharacterJoint() override;

    Rigidbody* connectedBody() const { return connectedBody_.get(); }
    // Whether a connected body was given, even one since destroyed.
    bool hasConnectedBody() const { return hasConnectedBody_; }
    void SetConnectedBody(Rigidbody* body);
    Vec3 anchor() const { return anchor_; }
    void SetAnchor(const Vec3& anchor);
    Vec3 axis() const { return axis_; }
    void SetAxis(const Vec3& axis);
    Vec3 swingAxis() const { return swingAxis_; }
    void SetSwingAxis(const Vec3& axis);
    float lowTwistLimit() const { return lowTwistLimit_; }
    void SetLowTwistLimit(float degrees);
    float highTwistLimit() const { return highTwistLimit_; }
    void SetHighTwistLimit(float degrees);
    float swing1Limit() const { return swing1Limit_; }
    void SetSwing1Limit(float degrees);
    float swing2Limit() const { return swing2Limit_; }
    void SetSwing2Limit(float degrees);
    bool enableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool enable);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class physics_detail::World;
    void Changed();

    Ref<Rigidbody> connectedBody_;
    bool hasConnectedBody_ = false;
    Vec3 anchor_{0.0f};
    Vec3 axis_{1.0f, 0.0f, 0.0f};
    Vec3 swingAxis_{0.0f, 1.0f, 0.0f};
    float lowTwistLimit_ = -20.0f;
    float highTwistLimit_ = 70.0f;
    float swing1Limit_ = 40.0f;
    float swing2Limit_ = 40.0f;
    bool enableCollision_ = false;
    physics_detail::JointState* state_ = nullptr;
};

// Registers CharacterJoint for stage files.
void RegisterCharacterJoint(ComponentRegistry& registry);

}  // namespace engine
