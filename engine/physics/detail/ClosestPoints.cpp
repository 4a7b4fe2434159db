#include "engine/physics/detail/ClosestPoints.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::physics_detail {
namespace {

// Squared cosine above which a segment counts as running along a face normal.
constexpr float kParallelToNormal = 0.999998f;

// Whether a point in the triangle's plane lies within it (edges included).
bool InsideTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& n) {
    return glm::dot(glm::cross(b - a, p - a), n) >= 0.0f &&
           glm::dot(glm::cross(c - b, p - b), n) >= 0.0f &&
           glm::dot(glm::cross(a - c, p - c), n) >= 0.0f;
}

}  // namespace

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
    const bool crossesPlane = h0 * h1 <= 0.0f && h0 != h1;
    if (crossesPlane) {
        const Vec3 x = p0 + (p1 - p0) * (h0 / (h0 - h1));
        const Vec3 gap = ClosestPointOnTriangle(x, a, b, c) - x;
        if (glm::dot(gap, gap) < 1e-12f) {
            onSegment = x;
            onTriangle = x;
            return 0.0f;
        }
    } else {
        // On one side of the plane: no point of the segment is nearer the plane than the nearer
        // end, so when that end lies over the face, it and its foot on the face are the closest
        // pair. When the segment runs along the normal, every point has the same foot and the
        // nearer end wins too. (A segment crossing the plane beside the triangle comes nearer
        // than either end: it is left to the edges below.)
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

float ClosestSegmentBox(const Vec3& p0, const Vec3& p1, const Vec3& half, Vec3& onSegment,
                        Vec3& onBox) {
    const Vec3 d = p1 - p0;
    // The part of the segment inside the box, clipped slab by slab: [enter, leave].
    float enter = 0.0f;
    float leave = 1.0f;
    for (int i = 0; i < 3 && enter <= leave; ++i) {
        if (d[i] == 0.0f) {
            if (std::abs(p0[i]) > half[i]) {
                leave = -1.0f;
            }
            continue;
        }
        const float t0 = (-half[i] - p0[i]) / d[i];
        const float t1 = (half[i] - p0[i]) / d[i];
        enter = std::max(enter, std::min(t0, t1));
        leave = std::min(leave, std::max(t0, t1));
    }
    if (enter <= leave) {
        onSegment = p0 + d * std::clamp(0.5f, enter, leave);
        onBox = glm::clamp(onSegment, -half, half);
        const Vec3 gap = onSegment - onBox;
        return glm::dot(gap, gap);
    }
    // Apart: the squared distance along the segment is convex and quadratic between the points
    // where the segment crosses the faces' planes; each piece has its minimum in closed form.
    float cuts[8] = {0.0f, 1.0f};
    int count = 2;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0.0f) {
            continue;
        }
        for (const float plane : {-half[i], half[i]}) {
            const float t = (plane - p0[i]) / d[i];
            if (t > 0.0f && t < 1.0f) {
                cuts[count++] = t;
            }
        }
    }
    std::sort(cuts, cuts + count);
    float best = std::numeric_limits<float>::max();
    for (int k = 0; k + 1 < count; ++k) {
        const float lo = cuts[k];
        const float hi = cuts[k + 1];
        // Which faces the piece lies beyond, read at its middle.
        const Vec3 middle = p0 + d * (0.5f * (lo + hi));
        float slope = 0.0f;
        float curvature = 0.0f;
        for (int i = 0; i < 3; ++i) {
            if (middle[i] > half[i] || middle[i] < -half[i]) {
                const float face = middle[i] > 0.0f ? half[i] : -half[i];
                slope += d[i] * (p0[i] - face);
                curvature += d[i] * d[i];
            }
        }
        const float t = curvature > 0.0f ? std::clamp(-slope / curvature, lo, hi) : lo;
        const Vec3 s = p0 + d * t;
        const Vec3 b = glm::clamp(s, -half, half);
        const Vec3 gap = s - b;
        const float squared = glm::dot(gap, gap);
        if (squared < best) {
            best = squared;
            onSegment = s;
            onBox = b;
        }
    }
    return best;
}

}  // namespace engine::physics_detail
