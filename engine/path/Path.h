#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Math.h"

#include <array>
#include <vector>

namespace engine {

class ComponentRegistry;

// What a distance past either end of an open path means (closed paths always loop).
enum class EndOfPathInstruction { Loop, Reverse, Stop };

// One of the evenly spaced points of a path, in the path object's local space.
struct PathSample {
    Vec3 position{0.0f};
    Vec3 tangent{0.0f, 0.0f, 1.0f};  // unit direction of travel
    Vec3 normal{0.0f, 1.0f, 0.0f};   // unit "up" of the path, perpendicular to the tangent
    float distance = 0.0f;           // along the path from the first anchor
};

// A smooth curve through anchor points: one cubic Bézier segment between each pair of
// neighbouring anchors (and from the last back to the first when closed). The inner control
// points are placed automatically so that the curve passes through every anchor with a
// continuous tangent (each anchor's tangent is parallel to the line between its neighbours;
// the ends of an open path continue their first and last segments).
class BezierPath {
public:
    BezierPath() = default;
    BezierPath(std::vector<Vec3> anchors, bool closed)
        : anchors_(std::move(anchors)), closed_(closed) {}

    const std::vector<Vec3>& anchors() const { return anchors_; }
    bool closed() const { return closed_; }
    int segmentCount() const;
    // The four control points of a segment: its start anchor, two handles, its end anchor.
    std::array<Vec3, 4> Segment(int index) const;
    Vec3 Evaluate(int segment, float t) const;
    Vec3 Derivative(int segment, float t) const;

private:
    Vec3 Anchor(int index) const;

    std::vector<Vec3> anchors_;
    bool closed_ = false;
};

// A path component: a Bézier path through `anchors` in the object's local space, sampled at
// even spacing (at most `spacing` local units apart, spread evenly over the whole length).
// Normals are the local up axis made perpendicular to the tangent, so the path never rolls
// about its direction (a road on it climbs and turns but does not bank); where the path runs
// straight up or down the neighbouring normal is kept.
//
// Distances are measured in the object's local units (world units when it is not scaled).
// The queries below answer in world space. Setting anchors (or a designer change, OnValidate)
// resamples the path and raises `pathUpdated`.
class PathCreator : public Component {
public:
    const BezierPath& bezierPath() const { return bezier_; }
    void SetAnchors(std::vector<Vec3> anchors, bool closed = false);
    float spacing() const { return spacing_; }
    // Spacings below 0.01 are raised to it.
    void SetSpacing(float spacing);

    // The samples in local space: at least two for a path of two or more anchors; the first
    // and last of an open path sit on its end anchors; a closed path does not repeat its first.
    const std::vector<PathSample>& samples() const { return samples_; }
    float length() const { return length_; }
    bool isClosed() const { return bezier_.closed(); }

    Vec3 GetPointAtDistance(float distance,
                            EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
    Vec3 GetDirectionAtDistance(float distance,
                                EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
    Vec3 GetNormalAtDistance(float distance,
                             EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
    // Looks along the direction with the normal as up.
    Quat GetRotationAtDistance(float distance,
                               EndOfPathInstruction end = EndOfPathInstruction::Loop) const;
    // The distance of the sample nearest to a world point.
    float GetClosestDistanceAlongPath(const Vec3& worldPoint) const;

    // Raised after every resampling; the road mesh generator listens to it.
    Event<> pathUpdated;

    // Resamples and raises pathUpdated.
    void TriggerPathUpdate();
    void OnValidate() override;

private:
    void Resample();
    // The interpolated local sample at a distance already mapped into [0, length].
    PathSample At(float distance, EndOfPathInstruction end) const;

    BezierPath bezier_;
    float spacing_ = 0.5f;
    std::vector<PathSample> samples_;
    float length_ = 0.0f;
    float step_ = 0.0f;  // actual distance between neighbouring samples
};

// Registers PathCreator ("anchors", "closed", "spacing") and the EndOfPathInstruction names for
// stage files.
void RegisterPathCreator(ComponentRegistry& registry);

}  // namespace engine
