#pragma once

// Internal to engine/physics: the character controller's contact resolution in plain float
// math, on obstacles gathered once per Move.

#include "engine/math/Math.h"
#include "engine/physics/Collision.h"

#include <cstdint>
#include <vector>

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine

namespace engine::physics_detail {

struct ObstacleOwner {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
};

struct TriangleObstacle {
    Vec3 a, b, c;
    Vec3 normal;  // unit, from the winding
    Vec3 lo, hi;
    int owner;
};

struct BoxObstacle {
    Vec3 center;
    Mat3 axes;  // unit columns
    Vec3 half;
    Vec3 lo, hi;
    int owner;
};

// A capsule between p0 and p1; a sphere when they coincide.
struct CapsuleObstacle {
    Vec3 p0, p1;
    float radius;
    Vec3 lo, hi;
    int owner;
};

// One obstacle the capsule touched, with the deepest touch seen.
struct Touch {
    int owner;
    Vec3 point;   // on the obstacle
    Vec3 normal;  // toward the capsule
    float depth;
};

// Gathered once per move and reused from move to move, so that moving allocates nothing.
struct Obstacles {
    std::vector<TriangleObstacle> triangles;
    std::vector<BoxObstacle> boxes;
    std::vector<CapsuleObstacle> capsules;
    std::vector<ObstacleOwner> owners;
    std::vector<Touch> touches;  // written by the solver

    void Clear();
    int AddOwner(Collider* collider, Rigidbody* rigidbody);
    void AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c, int owner);
    void AddBox(const Vec3& center, const Mat3& axes, const Vec3& half, int owner);
    void AddCapsule(const Vec3& p0, const Vec3& p1, float radius, int owner);
    // Takes over every owner of `from` and those of its obstacles that overlap [lo, hi] and
    // whose owner `allowed` marks (indexed by `from`'s owners).
    void AppendOverlapping(const Obstacles& from, const Vec3& lo, const Vec3& hi,
                           const std::vector<char>& allowed);
};

// Static surroundings gathered for a box larger than a move, so that many moves reuse them;
// stale once a static collider changes within the box (the world's static epoch moves on).
// Epoch 0: not gathered yet.
struct StaticCache {
    Obstacles obstacles;
    Vec3 lo{0.0f};
    Vec3 hi{-1.0f};
    std::uint64_t epoch = 0;

    bool Covers(const Vec3& boxLo, const Vec3& boxHi) const {
        return boxLo.x >= lo.x && boxLo.y >= lo.y && boxLo.z >= lo.z && boxHi.x <= hi.x &&
               boxHi.y <= hi.y && boxHi.z <= hi.z;
    }
};

// Moves an upright capsule (a vertical segment of half length `halfSegment` around its center,
// inflated by `radius`) through the obstacles. Penetrations are resolved one contact at a time:
// walkable ground pushes straight up (no creeping down slopes), steep faces push horizontally
// (no climbing them), ceilings push along their normal. When `stepTop` is above the feet,
// upward-facing edges of obstacles whose top is no higher than stepTop are treated as ground,
// which is how the capsule walks up ledges; such edges count as ground (Below).
class ControllerSolver {
public:
    ControllerSolver(Obstacles& obstacles, float halfSegment, float radius, float cosSlope,
                     float stepTop);

    // The center after moving by `motion` from `center`.
    Vec3 Move(const Vec3& center, const Vec3& motion);

    CollisionFlags flags() const { return flags_; }
    const std::vector<Touch>& touches() const { return obstacles_.touches; }

private:
    struct Contact {
        Vec3 point;
        Vec3 normal;
        float distance;
        float top;
    };

    void Resolve(Vec3& center);
    bool TouchTriangle(const TriangleObstacle& t, const Vec3& center, Contact& out) const;
    bool TouchBox(const BoxObstacle& box, const Vec3& center, Contact& out) const;
    bool TouchCapsule(const CapsuleObstacle& capsule, const Vec3& center, Contact& out) const;
    // Records the touch and returns how far to move the center.
    Vec3 Respond(const Contact& contact, int owner);

    Obstacles& obstacles_;
    float halfSegment_;
    float radius_;
    float cosSlope_;
    float stepTop_;
    CollisionFlags flags_ = CollisionFlags::None;
};

}  // namespace engine::physics_detail
