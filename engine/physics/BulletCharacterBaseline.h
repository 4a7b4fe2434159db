#pragma once

#include "engine/math/Math.h"

#include <memory>

namespace engine {

// Bullet's own kinematic character controller (btKinematicCharacterController) on the current
// runtime's physics world, for measuring CharacterController against it in benchmarks. It sees
// the same colliders; it is not a component and game code has no use for it. It lives here because
// only the physics folder may include Bullet.
class BulletCharacterBaseline {
public:
    // A capsule of `radius` and full `height` standing with its feet at `feet`.
    BulletCharacterBaseline(const Vec3& feet, float radius, float height, float stepOffset);
    ~BulletCharacterBaseline();
    BulletCharacterBaseline(const BulletCharacterBaseline&) = delete;
    BulletCharacterBaseline& operator=(const BulletCharacterBaseline&) = delete;

    // One step of `step` seconds walking by `displacement`, with Bullet's gravity.
    void Move(const Vec3& displacement, float step);
    void Warp(const Vec3& feet);
    Vec3 feet() const;
    bool onGround() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace engine
