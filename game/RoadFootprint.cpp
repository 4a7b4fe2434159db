/*
 * Works out from a stage's plan where its road is, so that lint rules can ask whether a point
 * stands on it. Measure makes two passes: the first turns road generators into bands and notes the
 * objects that hold their meshes, the second turns the remaining solid colliders on the layer into
 * boxes. Holds then accepts a point that lies in a box or on a band. Boxes are tested in their own
 * space, bands in world space.
 */
#include "game/RoadFootprint.h"

#include "engine/path/Path.h"
#include "engine/path/RoadMesh.h"
#include "engine/physics/Collider.h"
#include "engine/scene/StageLinter.h"
#include "game/course/RunRoadMeshCreator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <typeindex>

namespace game {
namespace {

using engine::LintContext;
using engine::PlannedComponent;
using engine::PlannedObject;
using engine::Vec3;

// Points per Bézier segment: fine enough that the chords stay within a few centimetres of a
// curve of the stages' radii.
constexpr int kPointsPerSegment = 16;

// Precondition: the component has the field and it holds exactly a T. The value is dereferenced
// untested, and std::get throws on another type.
template <class T>
T Get(const LintContext& context, const PlannedComponent& component, const char* field) {
    return std::get<T>(context.Value(component, field)->data);
}

bool IsSceneObject(const PlannedObject& object) {
    return object.tree < 0;
}

// Asks through the registry's type information, so T must be registered; for an unregistered T the
// answer is false.
template <class T>
bool Is(const LintContext& context, const PlannedComponent& component) {
    const engine::ComponentType* type = context.registry().Find(std::type_index(typeid(T)));
    return type && component.type->IsA(*type);
}

// The generator's path as world points along its curve; empty without a path of two anchors.
std::vector<Vec3> CentreLine(const LintContext& context, const PlannedComponent& creator,
                             bool& closed) {
    const int pathObject = context.ReferencedObject(creator, "pathCreator");
    if (pathObject < 0) {
        return {};
    }
    const PlannedComponent* path = context.Find<engine::PathCreator>(
        context.plan().objects[static_cast<std::size_t>(pathObject)]);
    if (!path) {
        return {};
    }
    std::vector<Vec3> anchors;
    for (const engine::FieldValue& anchor :
         Get<engine::FieldValue::Array>(context, *path, "anchors")) {
        anchors.push_back(std::get<Vec3>(anchor.data));
    }
    closed = Get<bool>(context, *path, "closed");
    const engine::BezierPath curve(std::move(anchors), closed);
    // Anchors are in the path object's space, so the curve is evaluated there and each point is
    // moved to world space afterwards, with w = 1 to include the translation.
    const engine::Mat4 world = context.WorldMatrix(pathObject);
    std::vector<Vec3> points;
    for (int segment = 0; segment < curve.segmentCount(); ++segment) {
        // Later segments skip i = 0, which is the end point of the segment before, so no joint is
        // listed twice: two segments give 17 + 16 = 33 points.
        for (int i = segment == 0 ? 0 : 1; i <= kPointsPerSegment; ++i) {
            const float t = static_cast<float>(i) / kPointsPerSegment;
            points.emplace_back(world * engine::Vec4(curve.Evaluate(segment, t), 1.0f));
        }
    }
    return points;
}

}  // namespace

std::optional<RoadFootprint> RoadFootprint::Measure(const LintContext& context) {
    const auto& objects = context.plan().objects;
    const int road = context.plan().settings.LayerByName("Road");
    if (road < 0) {
        return std::nullopt;
    }
    RoadFootprint footprint;
    // Plan indices of the objects whose mesh is covered by a band. The set has to be complete
    // before the collider pass, which would otherwise meet a MeshCollider it cannot measure and
    // give up.
    std::set<std::size_t> meshHolders;
    for (const PlannedObject& object : objects) {
        const PlannedComponent* creator = context.Find<engine::RoadMeshCreator>(object);
        // The test for children also guards the front() below.
        if (!creator || !IsSceneObject(object) || object.children.empty()) {
            continue;
        }
        const auto holder = static_cast<std::size_t>(object.children.front());
        const bool collides = context.Find<RunRoadMeshCreator>(object) ||
                              context.Find<engine::MeshCollider>(objects[holder]);
        if (objects[holder].layer != road || !collides) {
            continue;
        }
        meshHolders.insert(holder);
        Band band;
        band.centreLine = CentreLine(context, *creator, band.closed);
        band.halfWidth = Get<float>(context, *creator, "roadWidth") * 0.5f;
        band.thickness = Get<float>(context, *creator, "thickness");
        // OnBand subtracts 2 from the unsigned point count, so a line of fewer than two points
        // must not get in.
        if (band.centreLine.size() >= 2) {
            footprint.bands_.push_back(std::move(band));
        }
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const PlannedObject& object = objects[i];
        if (!IsSceneObject(object) || object.layer != road) {
            continue;
        }
        for (const PlannedComponent& component : object.components) {
            if (!component.type->InCategory("collider") ||
                Get<bool>(context, component, "isTrigger")) {
                continue;
            }
            if (meshHolders.contains(i) && Is<engine::MeshCollider>(context, component)) {
                continue;  // the generator's mesh, measured as its band
            }
            if (!Is<engine::BoxCollider>(context, component)) {
                // One solid collider of another shape gives up the whole measurement, bands
                // included. A partial footprint would make the rules warn about characters who
                // stand on the piece left out.
                return std::nullopt;
            }
            footprint.boxes_.push_back({glm::inverse(context.WorldMatrix(static_cast<int>(i))),
                                        Get<Vec3>(context, component, "center"),
                                        Get<Vec3>(context, component, "size")});
        }
    }
    // No road is reported as none and not as an empty footprint, whose Holds would be false for
    // any point and set off a warning for each slot.
    if (footprint.boxes_.empty() && footprint.bands_.empty()) {
        return std::nullopt;
    }
    return footprint;
}

bool RoadFootprint::Holds(const Vec3& point, float standingReach) const {
    for (const Box& box : boxes_) {
        if (InBox(box, point, standingReach)) {
            return true;
        }
    }
    for (const Band& band : bands_) {
        if (OnBand(band, point, standingReach)) {
            return true;
        }
    }
    return false;
}

// The point is taken into the box's space, so a turned box needs no special case. The reach
// extends the top face only: with size.y 1 and a reach of 2, local y may run from -0.5 to 2.5.
bool RoadFootprint::InBox(const Box& box, const Vec3& point, float standingReach) {
    const Vec3 local = Vec3(box.worldToLocal * engine::Vec4(point, 1.0f)) - box.center;
    const Vec3 half = box.size * 0.5f;
    return std::abs(local.x) <= half.x && std::abs(local.z) <= half.z && local.y >= -half.y &&
           local.y <= half.y + standingReach;
}

bool RoadFootprint::OnBand(const Band& band, const Vec3& point, float standingReach) {
    // Judged from the nearest point of the centre line; an open road ends square at its ends.
    const std::size_t last = band.centreLine.size() - 2;
    float nearest = std::numeric_limits<float>::infinity();
    Vec3 offset{0.0f};
    bool pastAnEnd = false;
    for (std::size_t i = 0; i <= last; ++i) {
        const Vec3 a = band.centreLine[i];
        const Vec3 along = band.centreLine[i + 1] - a;
        const float lengthSquared = glm::dot(along, along);
        // t is kept unclamped, since its overshoot shows that the point lies beyond an end. For a
        // = (0, 0, 0), along = (0, 0, 2) and the point (1, 0, 3), t is 6 / 4 = 1.5; clamped to 1
        // it gives the offset (1, 0, 1). A segment of no length takes t = 0 and avoids dividing by
        // zero.
        const float t = lengthSquared > 0.0f ? glm::dot(point - a, along) / lengthSquared : 0.0f;
        const Vec3 candidate = point - (a + along * std::clamp(t, 0.0f, 1.0f));
        const float distanceSquared = glm::dot(candidate, candidate);
        if (distanceSquared < nearest) {
            nearest = distanceSquared;
            offset = candidate;
            // Set anew with each nearer segment, so it describes the nearest one alone. Without it
            // the clamped ends would accept a half circle beyond an open road; a closed road has
            // no ends to pass.
            pastAnEnd = !band.closed && ((i == 0 && t < 0.0f) || (i == last && t > 1.0f));
        }
    }
    // Width is measured horizontally and height apart from it: with a roadWidth of 6, an offset of
    // (2, 1, 0) is 2 across, within the 3 allowed, and its height of 1 is held against thickness
    // and reach.
    const float across = std::hypot(offset.x, offset.z);
    return !pastAnEnd && across <= band.halfWidth && offset.y >= -band.thickness &&
           offset.y <= standingReach;
}

}  // namespace game
