/*
 * Keeps the Bullet cone-twist constraint of each character joint in step with the bodies it links.
 * Adding or rebuilding a joint, or dropping the constraints of a body, sets jointsDirty_;
 * BuildJoints clears it and builds a constraint for each record that lacks one and whose bodies
 * are registered. Bullet's world holds plain pointers to constraints that the records own, so a
 * constraint leaves the world before it is freed.
 */
#include "engine/physics/detail/Joints.h"

#include "engine/core/Transform.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/World.h"

namespace engine::physics_detail {

void World::AddJoint(CharacterJoint& joint) {
    // A second add changes nothing. The record belongs to the world until RemoveJoint deletes it.
    if (joint.state_) {
        return;
    }
    auto* state = new JointState();
    state->joint = &joint;
    joint.state_ = state;
    joints_.push_back(state);
    // Set before the call, as BuildJoints returns at once while the flag is clear.
    jointsDirty_ = true;
    BuildJoints();
}

void World::RemoveJoint(CharacterJoint& joint) {
    JointState* state = joint.state_;
    if (!state) {
        return;
    }
    joint.state_ = nullptr;
    if (state->constraint) {
        dynamics_->removeConstraint(state->constraint.get());
    }
    std::erase(joints_, state);
    delete state;
}

void World::RebuildJoint(CharacterJoint& joint) {
    JointState* state = joint.state_;
    if (!state) {
        return;
    }
    // BuildJoints skips records that have a constraint, so the old one has to go for new settings
    // to take effect.
    if (state->constraint) {
        dynamics_->removeConstraint(state->constraint.get());
        state->constraint.reset();
    }
    jointsDirty_ = true;
    BuildJoints();
}

// The records stay listed without a constraint, so a later BuildJoints can link them again.
void World::DropJointsOf(const btRigidBody* body) {
    for (JointState* state : joints_) {
        if (state->constraint && (state->bodyA == body || state->bodyB == body)) {
            dynamics_->removeConstraint(state->constraint.get());
            state->constraint.reset();
            jointsDirty_ = true;
        }
    }
}

void World::BuildJoints() {
    if (!jointsDirty_) {
        return;
    }
    // Cleared before the loop, so joints skipped below cost nothing more until something sets the
    // flag again.
    jointsDirty_ = false;
    for (JointState* state : joints_) {
        if (state->constraint) {
            continue;
        }
        const CharacterJoint& joint = *state->joint;
        const Rigidbody* own = joint.GetComponent<Rigidbody>();
        const Rigidbody* other = joint.connectedBody();
        if (!own || !own->state_ || (other && !other->state_) ||
            (!other && joint.hasConnectedBody())) {
            // Waits for its bodies; AddBody marks the joints for another look.
            continue;
        }
        const Transform* transform = own->transform();
        const Quat rotation = transform->rotation();
        const Vec3 twist = math::NormalizedOrZero(rotation * joint.axis());
        Vec3 swing = rotation * joint.swingAxis();
        // Removes the part along twist: twist (1,0,0) with swing (1,1,0) gives (0,1,0). Parallel
        // axes leave zero, and the joint is not built.
        swing = math::NormalizedOrZero(swing - twist * glm::dot(swing, twist));
        if (twist == Vec3(0.0f) || swing == Vec3(0.0f)) {
            continue;
        }
        // Bullet's twist limit is symmetric: centre the frame of A between the two limits.
        const float low = joint.lowTwistLimit() * math::kDeg2Rad;
        const float high = joint.highTwistLimit() * math::kDeg2Rad;
        const Mat3 basis(twist, swing, glm::cross(twist, swing));
        // Limits of -20 and 70 degrees turn frame A by 25 about the twist axis, and setLimit below
        // gets a half range of 45.
        const Mat3 centred =
            Mat3(glm::mat3_cast(glm::angleAxis(0.5f * (low + high), twist))) * basis;
        const Vec3 anchor = transform->TransformPoint(joint.anchor());
        // glm indexes by column first while btMatrix3x3 takes its elements row by row, hence the
        // swapped indices.
        auto frame = [&anchor](const Mat3& m) {
            return btTransform(btMatrix3x3(m[0][0], m[1][0], m[2][0], m[0][1], m[1][1], m[2][1],
                                           m[0][2], m[1][2], m[2][2]),
                               ToBt(anchor));
        };
        btRigidBody* a = own->state_->body.get();
        // Both frames start from one world anchor, so the pose of the bodies at this moment
        // becomes the joint's reference pose.
        const btTransform frameA = a->getWorldTransform().inverse() * frame(centred);
        if (other) {
            btRigidBody* b = other->state_->body.get();
            const btTransform frameB = b->getWorldTransform().inverse() * frame(basis);
            state->constraint = std::make_unique<btConeTwistConstraint>(*a, *b, frameA, frameB);
            state->bodyB = b;
        } else {
            state->constraint = std::make_unique<btConeTwistConstraint>(*a, frameA);
            state->bodyB = nullptr;
        }
        state->bodyA = a;
        // Bullet's first span bounds the swing about the frame's z axis and the second about y, so
        // swing2Limit goes first.
        state->constraint->setLimit(joint.swing2Limit() * math::kDeg2Rad,
                                    joint.swing1Limit() * math::kDeg2Rad, 0.5f * (high - low));
        dynamics_->addConstraint(state->constraint.get(), !joint.enableCollision());
    }
}

}  // namespace engine::physics_detail
