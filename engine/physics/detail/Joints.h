#pragma once

// Internal to engine/physics: the world's record of a character joint.

#include <btBulletDynamicsCommon.h>

#include <memory>

namespace engine {
class CharacterJoint;
}  // namespace engine

namespace engine::physics_detail {

// A joint's cone-twist constraint, built once its bodies are in the world and dropped when one
// of them leaves (it is built again when the body comes back).
struct JointState {
    CharacterJoint* joint = nullptr;
    std::unique_ptr<btConeTwistConstraint> constraint;
    btRigidBody* bodyA = nullptr;
    btRigidBody* bodyB = nullptr;
};

}  // namespace engine::physics_detail
