#include "engine/physics/detail/ControllerSolver.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::physics_detail {
namespace {

// Distance within which a surface counts as touched although nothing needs pushing.
constexpr float kTouchSlop = 1e-3f;
constexpr float kDepthEpsilon = 1e-5f;
constexpr int kMaxIterations = 4;
// Normals more downward than this are ceilings (Above).
constexpr float kCeilingY = -0.1f;
// Below this upward component an edge is too close to vertical to step onto.
constexpr float kMinStepNormalY = 0.1f;

// Squared cosine above which a segment counts as running along a face normal.
constexpr float kParallelToNormal = 0.999998f;

// Whether a point in the triangle's plane lies within it (edges included).
bool InsideTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& n) {
    return glm::dot(glm::cross(b - a, p - a), n) >= 0.0f &&
           glm::dot(glm::cross(c - b, p - b), n) >= 0.0f &&
           glm::dot(glm::cross(a - c, p - c), n) >= 0.0f;
}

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
    owners.clear();
}

int Obstacles::AddOwner(Collider* collider, Rigidbody* rigidbody) {
    owners.push_back({collider, rigidbody});
    return static_cast<int>(owners.size()) - 1;
}

void Obstacles::AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c, int owner) {
    Vec3 n = glm::cross(b - a, c - a);
    const float length = glm::length(n);
    if (length < 1e-12f) {
        return;
    }
    triangles.push_back(
        {a, b, c, n / length, glm::min(a, glm::min(b, c)), glm::max(a, glm::max(b, c)), owner});
}

void Obstacles::AddBox(const Vec3& center, const Mat3& axes, const Vec3& half, int owner) {
    const Vec3 reach =
        glm::abs(axes[0]) * half.x + glm::abs(axes[1]) * half.y + glm::abs(axes[2]) * half.z;
    boxes.push_back({center, axes, half, center - reach, center + reach, owner});
}

void Obstacles::AddCapsule(const Vec3& p0, const Vec3& p1, float radius, int owner) {
    capsules.push_back(
        {p0, p1, radius, glm::min(p0, p1) - Vec3(radius), glm::max(p0, p1) + Vec3(radius), owner});
}

float ClosestSegmentSegment(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1,
                            Vec3& onP, Vec3& onQ) {
    constexpr float kEps = 1e-12f;
    const Vec3 d1 = p1 - p0;
    const Vec3 d2 = q1 - q0;
    const Vec3 r = p0 - q0;
    const float a = glm::dot(d1, d1);
    const float e = glm::dot(d2, d2);
    const float f = glm::dot(d2, r);
    float s = 0.0f;
    float t = 0.0f;
    if (a <= kEps && e <= kEps) {
        onP = p0;
        onQ = q0;
        return glm::dot(r, r);
    }
    if (a <= kEps) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= kEps) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2);
            const float denominator = a * e - b * b;
            s = denominator > kEps ? std::clamp((b * f - c * e) / denominator, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    onP = p0 + d1 * s;
    onQ = q0 + d2 * t;
    const Vec3 d = onP - onQ;
    return glm::dot(d, d);
}

Vec3 ClosestPointOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
    const Vec3 ab = b - a;
    const Vec3 ac = c - a;
    const Vec3 ap = p - a;
    const float d1 = glm::dot(ab, ap);
    const float d2 = glm::dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) {
        return a;
    }
    const Vec3 bp = p - b;
    const float d3 = glm::dot(ab, bp);
    const float d4 = glm::dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) {
        return b;
    }
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) {
        return a + ab * (d1 / (d1 - d3));
    }
    const Vec3 cp = p - c;
    const float d5 = glm::dot(ab, cp);
    const float d6 = glm::dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) {
        return c;
    }
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) {
        return a + ac * (d2 / (d2 - d6));
    }
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) {
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    const float inverse = 1.0f / (va + vb + vc);
    return a + ab * (vb * inverse) + ac * (vc * inverse);
}

float ClosestSegmentTriangle(const Vec3& p0, const Vec3& p1, const Vec3& a, const Vec3& b,
                             const Vec3& c, const Vec3& n, Vec3& onSegment, Vec3& onTriangle) {
    const float h0 = glm::dot(p0 - a, n);
    const float h1 = glm::dot(p1 - a, n);
    if (h0 * h1 <= 0.0f && h0 != h1) {
        const Vec3 x = p0 + (p1 - p0) * (h0 / (h0 - h1));
        const Vec3 gap = ClosestPointOnTriangle(x, a, b, c) - x;
        if (glm::dot(gap, gap) < 1e-12f) {
            onSegment = x;
            onTriangle = x;
            return 0.0f;
        }
    }
    // Not crossing: no point of the segment is nearer the plane than the nearer end, so when that
    // end lies over the face, it and its foot on the face are the closest pair. When the segment
    // runs along the normal, every point has the same foot and the nearer end wins too.
    const bool firstNearer = std::abs(h0) <= std::abs(h1);
    const Vec3& nearer = firstNearer ? p0 : p1;
    const float h = firstNearer ? h0 : h1;
    const Vec3 foot = nearer - n * h;
    if (InsideTriangle(foot, a, b, c, n)) {
        onSegment = nearer;
        onTriangle = foot;
        return h * h;
    }
    const Vec3 axis = p1 - p0;
    const float axisLength2 = glm::dot(axis, axis);
    const float along = glm::dot(axis, n);
    if (along * along >= kParallelToNormal * axisLength2) {
        onSegment = nearer;
        onTriangle = ClosestPointOnTriangle(nearer, a, b, c);
        const Vec3 d = onSegment - onTriangle;
        return glm::dot(d, d);
    }
    // Otherwise the closest pair involves an end of the segment or an edge of the triangle.
    float best = std::numeric_limits<float>::max();
    auto consider = [&](const Vec3& s, const Vec3& t) {
        const Vec3 d = s - t;
        const float squared = glm::dot(d, d);
        if (squared < best) {
            best = squared;
            onSegment = s;
            onTriangle = t;
        }
    };
    consider(p0, ClosestPointOnTriangle(p0, a, b, c));
    consider(p1, ClosestPointOnTriangle(p1, a, b, c));
    const Vec3 edges[3][2] = {{a, b}, {b, c}, {c, a}};
    for (const auto& edge : edges) {
        Vec3 s;
        Vec3 t;
        ClosestSegmentSegment(p0, p1, edge[0], edge[1], s, t);
        consider(s, t);
    }
    return best;
}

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
    const int steps = std::clamp(static_cast<int>(std::ceil(length / (0.5f * radius_))), 1, 16);
    const Vec3 delta = motion / static_cast<float>(steps);
    Vec3 at = center;
    for (int i = 0; i < steps; ++i) {
        at += delta;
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
        out.normal = side >= 0.0f ? t.normal : -t.normal;
        // The center is on the side of the farther end, so the nearer end is the one behind.
        out.distance = -std::min(std::abs(h0), std::abs(h1));
    }
    out.point = onTriangle;
    out.top = t.hi.y;
    return true;
}

bool ControllerSolver::TouchBox(const BoxObstacle& box, const Vec3& center, Contact& out) const {
    const Vec3 offset = center - box.center;
    const Mat3 toLocal = glm::transpose(box.axes);
    const Vec3 c = toLocal * offset;
    const Vec3 axis = toLocal * Vec3(0.0f, halfSegment_, 0.0f);
    const Vec3 p0 = c - axis;
    const Vec3 p1 = c + axis;
    const Vec3 d = p1 - p0;
    const float dd = glm::dot(d, d);
    // Alternating projection between the segment and the box converges on the closest pair.
    float t = 0.5f;
    Vec3 onSegment = p0 + d * t;
    Vec3 onBox = glm::clamp(onSegment, -box.half, box.half);
    if (dd > 1e-12f) {
        for (int i = 0; i < 6; ++i) {
            t = std::clamp(glm::dot(onBox - p0, d) / dd, 0.0f, 1.0f);
            onSegment = p0 + d * t;
            onBox = glm::clamp(onSegment, -box.half, box.half);
        }
    }
    const Vec3 gap = onSegment - onBox;
    const float squared = glm::dot(gap, gap);
    const float limit = radius_ + kTouchSlop;
    if (squared >= limit * limit) {
        return false;
    }
    Vec3 localNormal;
    if (squared > 1e-12f) {
        out.distance = std::sqrt(squared);
        localNormal = gap / out.distance;
    } else {
        // Inside: leave through the nearest face.
        const Vec3 room = box.half - glm::abs(onSegment);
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
    out.distance = distance - capsule.radius;
    out.point = onOther + out.normal * capsule.radius;
    // Other capsules (controllers) are never stepped onto.
    out.top = std::numeric_limits<float>::max();
    return true;
}

Vec3 ControllerSolver::Respond(const Contact& contact, int owner) {
    const Vec3& n = contact.normal;
    const float depth = radius_ - contact.distance;
    const bool ground = n.y >= cosSlope_ - 1e-4f;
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
        return {0.0f, depth / n.y, 0.0f};
    }
    if (n.y > 0.0f) {
        const Vec3 flat(n.x, 0.0f, n.z);
        const float length = glm::length(flat);
        return flat * (depth / (length * length));
    }
    return n * depth;
}

}  // namespace engine::physics_detail
