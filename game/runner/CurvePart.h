#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {
class ComponentRegistry;
}

namespace game {

// A curve section of the road (its trigger is tagged "Curve"): keeps a runner on it tangent to
// the arc around `curveLocalOrigin`, turning it through at most `exitDegree`.
class CurvePart : public engine::Component {
public:
    // A point on the curve's start line and the centre of its arc, in the curve's local frame.
    engine::Vec3 startLocalPoint{0.0f};
    engine::Vec3 curveLocalOrigin{0.0f};
    // Largest angle turned through in this curve; 0 or less means no limit.
    float exitDegree = 0.0f;

    void Awake() override;

    // The runner's world displacement for one step at `speed` from `currentPosition`: its
    // heading is the curve's forward axis turned by the angle swept around the centre (positive
    // turns right), straight ahead while still before the start line.
    engine::Vec3 NextMotion(float speed, const engine::Vec3& currentPosition) const;

private:
    engine::Vec3 _startLineNormal{0.0f};
};

void RegisterCurvePart(engine::ComponentRegistry& registry);

}  // namespace game
