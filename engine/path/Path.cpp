/*
 * Turns anchor points into a smooth curve and answers questions about it by distance travelled.
 * Each setter, and OnValidate, goes through TriggerPathUpdate, which resamples first and raises
 * pathUpdated second. Resample measures the curve with a dense polyline and stores points step_
 * apart in local space; At blends two of those, and the world-space queries transform its result.
 * samples_, length_ and step_ describe one state of the curve, so a change to bezier_ or spacing_
 * must be followed by a resampling.
 */
#include "engine/path/Path.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/ComponentRegistry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

int BezierPath::segmentCount() const {
    const int n = static_cast<int>(anchors_.size());
    if (n < 2) {
        return 0;
    }
    // Closing adds the segment from the last anchor back to the first: four anchors give 3
    // segments open and 4 closed.
    return closed_ ? n : n - 1;
}

// Needs at least two anchors; Segment asks for at most one index before the first anchor and, on
// an open path, one past the last.
Vec3 BezierPath::Anchor(int index) const {
    const int n = static_cast<int>(anchors_.size());
    if (closed_) {
        // The remainder of a negative number is negative in C++, hence the second step: with n =
        // 4, index -1 gives -1, then 3, the last anchor.
        return anchors_[static_cast<std::size_t>(((index % n) + n) % n)];
    }
    // Mirrored neighbours beyond the ends make the end segments start straight at their anchors.
    if (index < 0) {
        return 2.0f * anchors_[0] - anchors_[1];
    }
    if (index >= n) {
        return 2.0f * anchors_[static_cast<std::size_t>(n - 1)] -
               anchors_[static_cast<std::size_t>(n - 2)];
    }
    return anchors_[static_cast<std::size_t>(index)];
}

// Away from open ends, each handle lies a sixth of the neighbour-to-neighbour vector from its
// anchor. For anchors at x = 0, 6, 12, 18, segment 1 gets 6, 8, 10, 12.
std::array<Vec3, 4> BezierPath::Segment(int index) const {
    const Vec3 p0 = Anchor(index);
    const Vec3 p3 = Anchor(index + 1);
    // The Bézier form of a Catmull-Rom spline: handles along the neighbour-to-neighbour line.
    return {p0, p0 + (p3 - Anchor(index - 1)) / 6.0f, p3 - (Anchor(index + 2) - p0) / 6.0f, p3};
}

Vec3 BezierPath::Evaluate(int segment, float t) const {
    const auto p = Segment(segment);
    const float u = 1.0f - t;
    return u * u * u * p[0] + 3.0f * u * u * t * p[1] + 3.0f * u * t * t * p[2] + t * t * t * p[3];
}

// The derivative is by t, so its length varies along the segment and it can be zero; Resample
// normalizes it and handles the zero case.
Vec3 BezierPath::Derivative(int segment, float t) const {
    const auto p = Segment(segment);
    const float u = 1.0f - t;
    return 3.0f * u * u * (p[1] - p[0]) + 6.0f * u * t * (p[2] - p[1]) +
           3.0f * t * t * (p[3] - p[2]);
}

void PathCreator::SetAnchors(std::vector<Vec3> anchors, bool closed) {
    bezier_ = BezierPath(std::move(anchors), closed);
    TriggerPathUpdate();
}

void PathCreator::SetSpacing(float spacing) {
    // Resample divides by the spacing, so zero and negative values must not get through.
    spacing_ = std::max(spacing, 0.01f);
    TriggerPathUpdate();
}

void PathCreator::OnValidate() {
    Component::OnValidate();
    TriggerPathUpdate();
}

void PathCreator::TriggerPathUpdate() {
    // Listeners read samples() and length() while handling the event, so the new samples must be
    // in place before it is raised.
    Resample();
    pathUpdated.Invoke();
}

void PathCreator::Resample() {
    samples_.clear();
    length_ = 0.0f;
    step_ = 0.0f;
    const int segments = bezier_.segmentCount();
    if (segments == 0) {
        if (!bezier_.anchors().empty()) {
            // A lone anchor has no direction, so it gets a fixed frame; At then returns this
            // sample for every distance, as length_ stays 0.
            samples_.push_back({bezier_.anchors().front(), math::kForward, math::kUp, 0.0f});
        }
        return;
    }

    // A dense polyline gives arc length as a function of the curve parameter.
    struct Dense {
        float parameter;  // segment index + t
        float distance;
    };
    std::vector<Dense> dense{{0.0f, 0.0f}};
    Vec3 previous = bezier_.Evaluate(0, 0.0f);
    for (int s = 0; s < segments; ++s) {
        const auto p = bezier_.Segment(s);
        // The control polygon is never shorter than its curve, so it serves as a cheap upper
        // estimate of the length. A polygon of 2 units at spacing 0.5 gives 2 / 0.5 * 8 = 32
        // chords; the clamp keeps very short and very long segments within bounds.
        const float polygon =
            glm::length(p[1] - p[0]) + glm::length(p[2] - p[1]) + glm::length(p[3] - p[2]);
        const int steps =
            std::clamp(static_cast<int>(std::ceil(polygon / spacing_ * 8.0f)), 8, 100000);
        for (int k = 1; k <= steps; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(steps);
            const Vec3 point = bezier_.Evaluate(s, t);
            dense.push_back(
                {static_cast<float>(s) + t, dense.back().distance + glm::length(point - previous)});
            previous = point;
        }
    }
    length_ = dense.back().distance;

    // Rounding up keeps the step within the spacing: length 2.2 at spacing 0.5 gives 4.4, so 5
    // intervals of 0.44. The small subtraction stops rounding noise in an exact multiple from
    // adding an interval, and the minimum of 1 keeps the division below valid when all anchors
    // coincide.
    const int intervals = std::max(1, static_cast<int>(std::ceil(length_ / spacing_ - 1e-4f)));
    step_ = length_ / static_cast<float>(intervals);
    // Five intervals need 6 samples on an open path but 5 on a closed one, where the sixth would
    // fall on the first.
    const int count = bezier_.closed() ? intervals : intervals + 1;
    std::size_t j = 0;
    for (int k = 0; k < count; ++k) {
        const float d = std::min(static_cast<float>(k) * step_, length_);
        // Distances only grow from sample to sample, so j never moves back and the whole search is
        // a single pass over dense. The bound keeps j + 1 a valid entry.
        while (j + 2 < dense.size() && dense[j + 1].distance < d) {
            ++j;
        }
        const float span = dense[j + 1].distance - dense[j].distance;
        const float f = span > 0.0f ? math::Clamp01((d - dense[j].distance) / span) : 0.0f;
        // Interpolating the parameter instead of the position puts the sample on the curve itself,
        // not on a chord of the polyline.
        const float parameter = math::LerpUnclamped(dense[j].parameter, dense[j + 1].parameter, f);
        // At the very end the parameter equals the segment count; with 3 segments, 3.0 becomes
        // segment 2 at t = 1.
        const int segment = std::min(static_cast<int>(parameter), segments - 1);
        const float t = parameter - static_cast<float>(segment);
        PathSample sample;
        sample.position = bezier_.Evaluate(segment, t);
        sample.distance = d;
        Vec3 tangent = bezier_.Derivative(segment, t);
        // The derivative vanishes where a handle coincides with its anchor, as at both ends of
        // each segment of a closed two-anchor path. The chord then supplies the direction.
        if (glm::dot(tangent, tangent) < 1e-12f) {
            const auto p = bezier_.Segment(segment);
            tangent = p[3] - p[0];
        }
        sample.tangent = math::NormalizedOrZero(tangent);
        samples_.push_back(sample);
    }

    // Normals keep to the local up axis (no roll, as a road wants); where the path runs
    // (nearly) straight up or down, the previous normal is carried along instead.
    const auto perpendicular = [](const Vec3& v, const Vec3& tangent) {
        // Removes the part of v along the tangent, which must have unit length. For v = (0, 1, 0)
        // and tangent (0, 0.6, 0.8) this leaves (0, 0.64, -0.48), normalized to (0, 0.8, -0.6).
        return math::NormalizedOrZero(v - glm::dot(v, tangent) * tangent);
    };
    // This seed matters only when the path starts out vertical; otherwise the first sample
    // replaces it.
    Vec3 carried = perpendicular(math::kForward, samples_[0].tangent);
    for (PathSample& sample : samples_) {
        // 0.999 is the cosine of about 2.6 degrees; closer to vertical than that, the projected up
        // axis is too short to give a steady direction.
        if (std::abs(glm::dot(sample.tangent, math::kUp)) < 0.999f) {
            sample.normal = perpendicular(math::kUp, sample.tangent);
        } else {
            sample.normal = perpendicular(carried, sample.tangent);
        }
        carried = sample.normal;
    }
}

// Maps the distance into 0 to length_ according to end, then blends the two samples around it.
PathSample PathCreator::At(float distance, EndOfPathInstruction end) const {
    // Also keeps a zero step_ from reaching the division below.
    if (samples_.size() < 2 || length_ <= 0.0f) {
        return samples_.empty() ? PathSample{} : samples_.front();
    }
    if (bezier_.closed() || end == EndOfPathInstruction::Loop) {
        // The end itself stays the end; only distances beyond it start over.
        const float wrapped = math::Repeat(distance, length_);
        // With length 10, a distance of 10 stays 10 and 12 becomes 2, so an open path reaches its
        // last anchor before jumping back to the start.
        distance = wrapped == 0.0f && distance > 0.0f ? length_ : wrapped;
    } else if (end == EndOfPathInstruction::Reverse) {
        // One round trip is twice the length: with length 10, a distance of 13 is 3 units into the
        // way back and becomes 7.
        const float t = math::Repeat(distance, 2.0f * length_);
        distance = t > length_ ? 2.0f * length_ - t : t;
    } else {
        distance = std::clamp(distance, 0.0f, length_);
    }
    const auto count = samples_.size();
    // The whole part picks the sample and the fraction the blend: distance 1.1 at step 0.44 gives
    // 2.5, halfway between samples 2 and 3.
    const float position = distance / step_;
    auto i0 = std::min(static_cast<std::size_t>(position), count - 1);
    std::size_t i1 = i0 + 1;
    if (i1 >= count) {
        if (bezier_.closed()) {
            // The closing interval blends the last sample into the first, which is not stored a
            // second time.
            i1 = 0;
        } else {
            // At the end of an open path the pair moves back by one, so that f comes out as 1 and
            // the result is the last sample.
            i1 = count - 1;
            i0 = count - 2;
        }
    }
    const float f = math::Clamp01(position - static_cast<float>(i0));
    const PathSample& a = samples_[i0];
    const PathSample& b = samples_[i1];
    PathSample out;
    out.position = glm::mix(a.position, b.position, f);
    out.tangent = math::NormalizedOrZero(glm::mix(a.tangent, b.tangent, f));
    out.normal = math::NormalizedOrZero(glm::mix(a.normal, b.normal, f));
    // The mapped distance is stored rather than a blend, which would run back towards 0 across the
    // closing interval.
    out.distance = distance;
    return out;
}

Vec3 PathCreator::GetPointAtDistance(float distance, EndOfPathInstruction end) const {
    return transform()->TransformPoint(At(distance, end).position);
}

Vec3 PathCreator::GetDirectionAtDistance(float distance, EndOfPathInstruction end) const {
    return transform()->TransformDirection(At(distance, end).tangent);
}

Vec3 PathCreator::GetNormalAtDistance(float distance, EndOfPathInstruction end) const {
    return transform()->TransformDirection(At(distance, end).normal);
}

Quat PathCreator::GetRotationAtDistance(float distance, EndOfPathInstruction end) const {
    const PathSample sample = At(distance, end);
    return transform()->rotation() * math::LookRotation(sample.tangent, sample.normal);
}

// The answer is a sample's own distance, not refined between samples. The earliest sample wins a
// tie, and a path without samples gives 0.
float PathCreator::GetClosestDistanceAlongPath(const Vec3& worldPoint) const {
    const Vec3 local = transform()->InverseTransformPoint(worldPoint);
    float best = 0.0f;
    float bestSquared = std::numeric_limits<float>::infinity();
    for (const PathSample& sample : samples_) {
        const Vec3 d = sample.position - local;
        if (glm::dot(d, d) < bestSquared) {
            bestSquared = glm::dot(d, d);
            best = sample.distance;
        }
    }
    return best;
}

void RegisterPathCreator(ComponentRegistry& registry) {
    using End = EndOfPathInstruction;
    registry.AddEnum<End>("EndOfPathInstruction",
                          {{"Loop", End::Loop}, {"Reverse", End::Reverse}, {"Stop", End::Stop}});
    registry.Add<PathCreator>("PathCreator")
        .Property(
            "anchors", [](const PathCreator& path) { return path.bezierPath().anchors(); },
            [](PathCreator& path, std::vector<Vec3> anchors) {
                // SetAnchors replaces both the points and the closed flag, so this setter and the
                // next each pass on the other's current value; the two properties can then be set
                // in either order.
                path.SetAnchors(std::move(anchors), path.isClosed());
            },
            "points the path passes through, in the object's local space")
        .Range(-100000, 100000)
        .Property(
            "closed", [](const PathCreator& path) { return path.isClosed(); },
            [](PathCreator& path, bool closed) {
                path.SetAnchors(path.bezierPath().anchors(), closed);
            },
            "the path returns from its last anchor to its first")
        .Property("spacing", &PathCreator::spacing, &PathCreator::SetSpacing,
                  "largest distance between path samples, local units")
        .Range(0.01, 1000);
}

}  // namespace engine
