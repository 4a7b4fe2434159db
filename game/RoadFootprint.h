#pragma once

#include "engine/math/Math.h"

#include <optional>
#include <vector>

namespace engine {
class LintContext;
}

namespace game {

// Where a stage's road lies, measured from its plan without building it: the non-trigger
// BoxColliders on the "Road" layer, and the road meshes whose holder (the generator's first
// child) is on that layer and collides (a RunRoadMeshCreator, or a MeshCollider on the holder).
// A road mesh is taken as a flat band of its width along its path's Bézier curve, tested
// against world up; a road that climbs steeply without a flattened surface is measured loosely.
class RoadFootprint {
public:
    // None when the stage has a road piece this cannot measure (another collider shape on the
    // layer) or no road at all.
    static std::optional<RoadFootprint> Measure(const engine::LintContext& context);

    // A character whose feet are at `point` stands on the road (up to `standingReach` above its
    // surface, no deeper than its underside).
    bool Holds(const engine::Vec3& point, float standingReach) const;

private:
    struct Box {
        engine::Mat4 worldToLocal;
        engine::Vec3 center;
        engine::Vec3 size;
    };
    struct Band {
        std::vector<engine::Vec3> centreLine;  // world points along the road's middle
        bool closed = false;
        float halfWidth = 0.0f;
        float thickness = 0.0f;
    };

    static bool InBox(const Box& box, const engine::Vec3& point, float standingReach);
    static bool OnBand(const Band& band, const engine::Vec3& point, float standingReach);

    std::vector<Box> boxes_;
    std::vector<Band> bands_;
};

}  // namespace game
