/*
 * Sweeps an upright capsule through the collider world and reports what it ran into. Move gathers
 * the obstacles around the whole sweep into a scratch buffer owned by the world, lets a
 * ControllerSolver find where the capsule ends up, then writes the transform, tells the world and
 * finally runs the hit callbacks. The flags left by one Move feed the next, since a ledge is
 * climbed only if the controller was grounded before. The shape setters have the world rebuild the
 * collider, while limits such as stepOffset are read afresh by each Move.
 */
#include "engine/physics/CharacterController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/ControllerSolver.h"
#include "engine/physics/detail/World.h"
#include "engine/reflect/ComponentRegistry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// Extra room around the swept capsule when gathering obstacles, so that the last resolution
// pass still sees what it was pushed against.
constexpr float kGatherMargin = 0.05f;
// Colliders touched in one move that are reported without allocating.
constexpr std::size_t kInlineHits = 8;

}  // namespace

// A negative radius is folded to its size, so -0.5 is stored as 0.5.
void CharacterController::SetRadius(float radius) {
    radius_ = std::abs(radius);
    ShapeChanged();
}

void CharacterController::SetHeight(float height) {
    height_ = std::abs(height);
    ShapeChanged();
}

void CharacterController::SetCenter(const Vec3& center) {
    center_ = center;
    ShapeChanged();
}

// The offset keeps the sign of the scale, so a mirrored object mirrors it, while the dimensions
// use absolute values. With radius 0.5, height 2 and scale (1, 2, 3) the radius becomes 1.5 and
// the half segment 0.5 * 2 * 2 - 1.5 = 0.5. A capsule shorter than its two caps clamps to a zero
// segment, that is, a sphere.
CharacterController::WorldCapsule CharacterController::worldCapsule() const {
    const Vec3 scale = transform()->lossyScale();
    const Vec3 size = glm::abs(scale);
    const float r = radius_ * std::max(size.x, size.z);
    return {transform()->position() + center_ * scale, r,
            std::max(0.0f, 0.5f * height_ * size.y - r)};
}

// Leaves skinWidth out: this is the capsule itself, not the wider one that Move sweeps. The
// defaults at scale 1 give a box of (1, 2, 1).
Bounds CharacterController::bounds() const {
    const WorldCapsule capsule = worldCapsule();
    const float r = capsule.radius;
    return Bounds(capsule.center, 2.0f * Vec3(r, capsule.halfSegment + r, r));
}

CollisionFlags CharacterController::Move(const Vec3& motion) {
    if (!isActiveAndEnabled() || !inWorld()) {
        return CollisionFlags::None;
    }
    // Returning the old flags keeps an idle controller grounded, so its next real move can still
    // climb a step.
    if (glm::length(motion) < minMoveDistance) {
        velocity_ = Vec3(0.0f);
        return flags_;
    }
    physics_detail::World& world = *physics_detail::CurrentWorld();
    // Has to precede the gather, which reads its obstacles from the world.
    world.Sync();

    const WorldCapsule capsule = worldCapsule();
    const Vec3 start = capsule.center;
    const float half = capsule.halfSegment;
    // The solver gets a capsule grown by the skin, which is how the clearance comes about: with
    // the defaults it resolves contacts at 0.58 while the real radius stays 0.5.
    const float radius = capsule.radius + skinWidth;
    const float climb = std::max(stepOffset, 0.0f);
    const Vec3 reach(radius + kGatherMargin, half + radius + kGatherMargin, radius + kGatherMargin);
    // Taking the minimum and maximum of both ends covers motion in negative directions too. Only
    // the top is raised by the climb, because stepping lifts the capsule above the straight path.
    const Vec3 lo = glm::min(start, start + motion) - reach;
    const Vec3 hi = glm::max(start, start + motion) + reach + Vec3(0.0f, climb, 0.0f);
    physics_detail::Obstacles& obstacles = world.scratch();
    world.GatherObstacles(*this, lo, hi, obstacles);

    const float feet = start.y - half - radius;
    // World height of the tallest ledge that may be climbed, measured from the bottom of the grown
    // capsule. With the defaults, standing on a floor at 0, the centre is at 1.08, feet is 0 and
    // stepTop 0.3. In the air the lowest float puts it beneath any ledge. isGrounded still answers
    // for the previous Move here, since flags_ is replaced only after solving.
    const float stepTop =
        isGrounded() && climb > 0.0f ? feet + climb : -std::numeric_limits<float>::max();
    // The slope limit goes in as a cosine, which equals the y of a unit normal on ground of that
    // steepness: about 0.707 for 45 degrees.
    physics_detail::ControllerSolver solver(obstacles, half, radius,
                                            std::cos(slopeLimit * math::kDeg2Rad), stepTop);
    const Vec3 displacement = solver.Move(start, motion) - start;
    flags_ = solver.flags();
    const float step = Time::deltaTime();
    // A zero time step would divide by zero, so velocity reads 0 then. Otherwise 0.1 units in 0.02
    // s gives 5 units per second.
    velocity_ = step > 0.0f ? displacement / step : Vec3(0.0f);

    // The displacement was solved for the capsule's centre but applies to the transform unchanged,
    // because a pure translation leaves the offset between them alone.
    transform()->SetPosition(transform()->position() + displacement);
    world.ControllerMoved(*this);

    const std::size_t count = solver.touches().size();
    if (count == 0) {
        return flags_;
    }
    // Kept in a local because a hook may call Move on this controller again, or destroy it, before
    // the return.
    const CollisionFlags result = flags_;
    const Vec3 direction = math::NormalizedOrZero(motion);
    const float length = glm::length(displacement);
    auto report = [&](Collider* collider, Rigidbody* rigidbody, const Vec3& point,
                      const Vec3& normal) {
        ControllerColliderHit hit;
        hit.controller = this;
        hit.collider = collider;
        hit.rigidbody = rigidbody;
        hit.point = point;
        hit.normal = normal;
        hit.moveDirection = direction;
        hit.moveLength = length;
        physics_detail::SendToObject(gameObject(), [&hit](Component* component) {
            component->OnControllerColliderHit(hit);
        });
    };
    // Hooks may move other controllers (reusing the obstacle scratch) or destroy colliders, so
    // the hits are copied out first: on the stack, to keep moves free of allocations.
    struct Hit {
        // References rather than plain pointers, so that a collider or body destroyed by an
        // earlier hook reads as null when its turn comes.
        Ref<Collider> collider;
        Ref<Rigidbody> rigidbody;
        Vec3 point;
        Vec3 normal;
    };
    std::array<Hit, kInlineHits> inlineHits;
    std::vector<Hit> manyHits;
    // The storage is all or nothing: with 9 touches every hit goes to the vector and the inline
    // array stays unused.
    if (count > kInlineHits) {
        manyHits.resize(count);
    }
    Hit* hits = count > kInlineHits ? manyHits.data() : inlineHits.data();
    for (std::size_t i = 0; i < count; ++i) {
        const physics_detail::Touch& touch = solver.touches()[i];
        // The owner index is valid only against the obstacles of this gather, so this loop must
        // finish before the first hook runs.
        const auto& owner = obstacles.owners[static_cast<std::size_t>(touch.owner)];
        hits[i] = {owner.collider, owner.rigidbody, touch.point, touch.normal};
    }
    // Ends the reporting as soon as a hook destroys this controller, since report reads members
    // through this.
    Ref<CharacterController> alive(this);
    for (std::size_t i = 0; i < count && alive; ++i) {
        const Hit& hit = hits[i];
        if (hit.collider) {
            report(hit.collider.get(), hit.rigidbody.get(), hit.point, hit.normal);
        }
    }
    return result;
}

void RegisterCharacterController(ComponentRegistry& registry) {
    // Radius, height and center go through their setters so that a change rebuilds the collider.
    registry.Add<CharacterController, Collider>("CharacterController")
        .Property("radius", &CharacterController::radius, &CharacterController::SetRadius,
                  "radius of the capsule, units")
        .Range(0.01, 1000)
        .Property("height", &CharacterController::height, &CharacterController::SetHeight,
                  "length of the capsule, caps included, units")
        .Range(0, 1000)
        .Property("center", &CharacterController::center, &CharacterController::SetCenter,
                  "centre of the capsule in the object's local space")
        .Field("slopeLimit", &CharacterController::slopeLimit,
               "steepest ground in degrees that still counts as ground")
        .Range(0, 90)
        .Field("stepOffset", &CharacterController::stepOffset,
               "tallest step in units that a move climbs")
        .Range(0, 1000)
        .Field("skinWidth", &CharacterController::skinWidth,
               "gap in units kept between the capsule and what it touches")
        .Range(0, 100)
        .Field("minMoveDistance", &CharacterController::minMoveDistance,
               "moves shorter than this, in units, are ignored")
        .Range(0, 100);
}

}  // namespace engine
