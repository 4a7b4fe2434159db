/*
 * Moves an upright capsule through triangles, boxes and other capsules and pushes it out of
 * whatever it enters. An Obstacles object is filled first; Move then splits the motion and calls
 * Resolve after each part. Resolve asks the Touch methods for contacts and passes them to Respond,
 * which returns the push and records collision flags and the deepest touch per owner. Those
 * records build up over the solver's life, and a new solver on the same Obstacles clears its
 * touches.
 */
#include "engine/physics/detail/ControllerSolver.h"

#include "engine/physics/detail/ClosestPoints.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::physics_detail {
namespace {

// Distance within which a surface counts as touched although nothing needs pushing.
constexpr float kTouchSlop = 1e-3f;
// Penetration up to this depth is recorded but not pushed out, so rounding errors do not keep
// Resolve busy.
constexpr float kDepthEpsilon = 1e-5f;
// Passes per sub-step; if pushes still occur in the last one, the capsule stays where that pass
// left it.
constexpr int kMaxIterations = 4;
// Normals more downward than this are ceilings (Above).
constexpr float kCeilingY = -0.1f;
// Below this upward component an edge is too close to vertical to step onto.
constexpr float kMinStepNormalY = 0.1f;

bool Overlaps(const Vec3& lo, const Vec3& hi, const Vec3& otherLo, const Vec3& otherHi) {
    return lo.x <= otherHi.x && hi.x >= otherLo.x && lo.y <= otherHi.y && hi.y >= otherLo.y &&
           lo.z <= otherHi.z && hi.z >= otherLo.z;
}

}  // namespace

void Obstacles::Clear() {
    touches.clear();
    triangles.clear();
    boxes.clear();
    capsules.clear();
    // Obstacles refer to owners by index, so both have to be emptied together.
    owners.clear();
}

int Obstacles::AddOwner(Collider* collider, Rigidbody* rigidbody) {
    owners.push_back({collider, rigidbody});
    return static_cast<int>(owners.size()) - 1;
}

void Obstacles::AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c, int owner) {
    Vec3 n = glm::cross(b - a, c - a);
    const float length = glm::length(n);
    // The cross product's length is twice the triangle's area; a degenerate triangle has no usable
    // normal and is left out.
    if (length < 1e-12f) {
        return;
    }
    triangles.push_back(
        {a, b, c, n / length, glm::min(a, glm::min(b, c)), glm::max(a, glm::max(b, c)), owner});
}

void Obstacles::AddBox(const Vec3& center, const Mat3& axes, const Vec3& half, int owner) {
    // Half extents of the world box around the turned one: half sizes of 1 turned 45 degrees about
    // y reach 0.707 + 0.707 = 1.414 along x and z.
    const Vec3 reach =
        glm::abs(axes[0]) * half.x + glm::abs(axes[1]) * half.y + glm::abs(axes[2]) * half.z;
    boxes.push_back({center, axes, half, center - reach, center + reach, owner});
}

void Obstacles::AddCapsule(const Vec3& p0, const Vec3& p1, float radius, int owner) {
    capsules.push_back(
        {p0, p1, radius, glm::min(p0, p1) - Vec3(radius), glm::max(p0, p1) + Vec3(radius), owner});
}

// `allowed` is indexed by the owners of `from` and needs an entry for each of them. `from` must be
// another object, since its ranges are inserted into this one's vectors.
void Obstacles::AppendOverlapping(const Obstacles& from, const Vec3& lo, const Vec3& hi,
                                  const std::vector<char>& allowed) {
    const int base = static_cast<int>(owners.size());
    // All owners are copied, even those not allowed, so that one offset fits every index: with 5
    // owners already here, owner 2 becomes 7.
    owners.insert(owners.end(), from.owners.begin(), from.owners.end());
    auto append = [&](const auto& source, auto& target) {
        for (const auto& obstacle : source) {
            if (allowed[static_cast<std::size_t>(obstacle.owner)] &&
                Overlaps(lo, hi, obstacle.lo, obstacle.hi)) {
                target.push_back(obstacle);
                target.back().owner += base;
            }
        }
    };
    append(from.triangles, triangles);
    append(from.boxes, boxes);
    append(from.capsules, capsules);
}

// cosSlope is the smallest upward normal component that counts as ground. stepTop is a world
// height, compared with the top of what is touched.
ControllerSolver::ControllerSolver(Obstacles& obstacles, float halfSegment, float radius,
                                   float cosSlope, float stepTop)
    : obstacles_(obstacles),
      halfSegment_(halfSegment),
      radius_(radius),
      cosSlope_(cosSlope),
      stepTop_(stepTop) {
    obstacles_.touches.clear();
}

Vec3 ControllerSolver::Move(const Vec3& center, const Vec3& motion) {
    // Sub-steps no longer than half the radius keep thin obstacles from being passed through.
    const float length = glm::length(motion);
    // With radius 0.5, a motion of 1.1 gives 1.1 / 0.25 = 4.4, so 5 steps of 0.22. Zero motion
    // still takes one step, which resolves existing overlaps. The cap of 16 bounds the cost; at
    // this radius it is reached at 4 units.
    const int steps = std::clamp(static_cast<int>(std::ceil(length / (0.5f * radius_))), 1, 16);
    const Vec3 delta = motion / static_cast<float>(steps);
    Vec3 at = center;
    for (int i = 0; i < steps; ++i) {
        at += delta;
        // Corrects the position in place, so the next sub-step starts from where the pushes left
        // the capsule.
        Resolve(at);
    }
    return at;
}

void ControllerSolver::Resolve(Vec3& center) {
    for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
        bool pushed = false;
        const Vec3 reach(radius_ + kTouchSlop, halfSegment_ + radius_ + kTouchSlop,
                         radius_ + kTouchSlop);
        Vec3 lo = center - reach;
        Vec3 hi = center + reach;
        // A push takes effect at once and shifts the search box with it, so later obstacles are
        // tested against the moved capsule and the order of the lists affects the result.
        auto apply = [&](const Contact& contact, int owner) {
            const Vec3 push = Respond(contact, owner);
            if (push != Vec3(0.0f)) {
                center += push;
                lo += push;
                hi += push;
                pushed = true;
            }
        };
        Contact contact;
        for (const TriangleObstacle& t : obstacles_.triangles) {
            if (Overlaps(lo, hi, t.lo, t.hi) && TouchTriangle(t, center, contact)) {
                apply(contact, t.owner);
            }
        }
        for (const BoxObstacle& box : obstacles_.boxes) {
            if (Overlaps(lo, hi, box.lo, box.hi) && TouchBox(box, center, contact)) {
                apply(contact, box.owner);
            }
        }
        for (const CapsuleObstacle& capsule : obstacles_.capsules) {
            if (Overlaps(lo, hi, capsule.lo, capsule.hi) &&
                TouchCapsule(capsule, center, contact)) {
                apply(contact, capsule.owner);
            }
        }
        // Nothing moved in this pass, so another would find the same contacts.
        if (!pushed) {
            return;
        }
    }
}

bool ControllerSolver::TouchTriangle(const TriangleObstacle& t, const Vec3& center,
                                     Contact& out) const {
    const Vec3 p0 = center - Vec3(0.0f, halfSegment_, 0.0f);
    const Vec3 p1 = center + Vec3(0.0f, halfSegment_, 0.0f);
    const float limit = radius_ + kTouchSlop;
    // Signed heights of the segment's ends over the triangle's plane. When both lie beyond the
    // limit on the same side, the costlier closest-point search is skipped.
    const float h0 = glm::dot(p0 - t.a, t.normal);
    const float h1 = glm::dot(p1 - t.a, t.normal);
    if ((h0 > limit && h1 > limit) || (h0 < -limit && h1 < -limit)) {
        return false;
    }
    Vec3 onSegment;
    Vec3 onTriangle;
    const float squared =
        ClosestSegmentTriangle(p0, p1, t.a, t.b, t.c, t.normal, onSegment, onTriangle);
    if (squared >= limit * limit) {
        return false;
    }
    const float distance = std::sqrt(squared);
    if (distance > 1e-6f) {
        out.normal = (onSegment - onTriangle) / distance;
        out.distance = distance;
    } else {
        // The segment passes through the face: leave by the side the center is on.
        const float side = glm::dot(center - t.a, t.normal);
        // The distance set next is negative, so that Respond's depth covers the whole way out.
        // With ends at -0.2 and 0.8 and radius 0.5, the distance is -0.2 and the depth 0.7, which
        // lifts the lower end to 0.5.
        out.normal = side >= 0.0f ? t.normal : -t.normal;
        // The center is on the side of the farther end, so the nearer end is the one behind.
        out.distance = -std::min(std::abs(h0), std::abs(h1));
    }
    out.point = onTriangle;
    // The highest corner, which Respond compares with the step height.
    out.top = t.hi.y;
    return true;
}

bool ControllerSolver::TouchBox(const BoxObstacle& box, const Vec3& center, Contact& out) const {
    const Vec3 offset = center - box.center;
    // The transpose undoes the rotation only while the axes are orthonormal.
    const Mat3 toLocal = glm::transpose(box.axes);
    const Vec3 c = toLocal * offset;
    const Vec3 axis = toLocal * Vec3(0.0f, halfSegment_, 0.0f);
    const Vec3 p0 = c - axis;
    const Vec3 p1 = c + axis;
    Vec3 onSegment;
    Vec3 onBox;
    const float squared = ClosestSegmentBox(p0, p1, box.half, onSegment, onBox);
    const float limit = radius_ + kTouchSlop;
    if (squared >= limit * limit) {
        return false;
    }
    Vec3 localNormal;
    if (squared > 1e-12f) {
        out.distance = std::sqrt(squared);
        localNormal = (onSegment - onBox) / out.distance;
    } else {
        // Inside: leave through the nearest face.
        const Vec3 room = box.half - glm::abs(onSegment);
        // The face with the least room is the shortest way out. For half sizes (1, 2, 1) and a
        // point at (0.9, 0, 0) the room is (0.1, 2, 1), so the normal is +x and the distance -0.1.
        int face = 0;
        if (room.y < room[face]) {
            face = 1;
        }
        if (room.z < room[face]) {
            face = 2;
        }
        localNormal = Vec3(0.0f);
        localNormal[face] = onSegment[face] >= 0.0f ? 1.0f : -1.0f;
        out.distance = -room[face];
        // Moves the contact point from the inside onto the chosen face.
        onBox[face] = localNormal[face] * box.half[face];
    }
    out.normal = box.axes * localNormal;
    out.point = box.center + box.axes * onBox;
    out.top = box.hi.y;
    return true;
}

bool ControllerSolver::TouchCapsule(const CapsuleObstacle& capsule, const Vec3& center,
                                    Contact& out) const {
    const Vec3 p0 = center - Vec3(0.0f, halfSegment_, 0.0f);
    const Vec3 p1 = center + Vec3(0.0f, halfSegment_, 0.0f);
    Vec3 onSelf;
    Vec3 onOther;
    const float squared = ClosestSegmentSegment(p0, p1, capsule.p0, capsule.p1, onSelf, onOther);
    // Here the distance is between two axes, so both radii count.
    const float limit = radius_ + capsule.radius + kTouchSlop;
    if (squared >= limit * limit) {
        return false;
    }
    const float distance = std::sqrt(squared);
    if (distance > 1e-6f) {
        out.normal = (onSelf - onOther) / distance;
    } else {
        // Coincident axes: part sideways, in a fixed direction so that both sides agree.
        out.normal = math::kRight;
    }
    // Measured from this capsule's axis to the other's surface, as Respond expects. Axes 0.8 apart
    // with radii of 0.5 give 0.3, hence a depth of 0.2.
    out.distance = distance - capsule.radius;
    out.point = onOther + out.normal * capsule.radius;
    // Other capsules (controllers) are never stepped onto.
    out.top = std::numeric_limits<float>::max();
    return true;
}

// Records the contact even when no push follows, so a capsule merely resting on the ground still
// reports Below.
Vec3 ControllerSolver::Respond(const Contact& contact, int owner) {
    const Vec3& n = contact.normal;
    const float depth = radius_ - contact.distance;
    // The tolerance keeps a slope exactly at the limit from flickering between ground and side
    // through rounding.
    const bool ground = n.y >= cosSlope_ - 1e-4f;
    // Too steep for ground, but leaning upward and low enough to climb.
    const bool step = !ground && n.y >= kMinStepNormalY && contact.top <= stepTop_;
    // An edge being stepped onto carries the capsule as the ground does.
    if (ground || step) {
        flags_ |= CollisionFlags::Below;
    } else if (n.y < kCeilingY) {
        flags_ |= CollisionFlags::Above;
    } else {
        flags_ |= CollisionFlags::Sides;
    }
    auto& touches = obstacles_.touches;
    // One touch is kept per owner, the deepest, however many triangles or passes report it.
    auto it = std::find_if(touches.begin(), touches.end(),
                           [owner](const Touch& touch) { return touch.owner == owner; });
    if (it == touches.end()) {
        touches.push_back({owner, contact.point, n, depth});
    } else if (depth > it->depth) {
        *it = {owner, contact.point, n, depth};
    }
    if (depth <= kDepthEpsilon) {
        return Vec3(0.0f);
    }
    if (ground || step) {
        // Straight up, so that standing on a slope causes no sideways drift. Rising by depth / n.y
        // clears the depth along the normal: 0.08 at n.y 0.8 needs 0.1. The division relies on n.y
        // being positive, and so on a positive slope limit.
        return {0.0f, depth / n.y, 0.0f};
    }
    // Slopes too steep to stand on push only sideways, or walking into them would lift the
    // capsule. For normal (0.8, 0.6, 0) and depth 0.08 the push is (0.1, 0, 0), which is 0.08
    // along the normal. The flat part cannot vanish, as a normal straight up was taken as ground.
    if (n.y > 0.0f) {
        const Vec3 flat(n.x, 0.0f, n.z);
        const float length = glm::length(flat);
        return flat * (depth / (length * length));
    }
    return n * depth;
}

}  // namespace engine::physics_detail
