/*
 * Computes how far and in which direction a runner moves along a bend. Awake stores the direction
 * from the arc's centre to the start point, and NextMotion measures the swept angle from it,
 * working in the curve's local frame and returning a world vector.
 */
#include "game/runner/CurvePart.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/reflect/ComponentRegistry.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace math = engine::math;

void CurvePart::Awake() {
    engine::Component::Awake();
    _startLineNormal = math::NormalizedOrZero(startLocalPoint - curveLocalOrigin);
}

engine::Vec3 CurvePart::NextMotion(float speed, const engine::Vec3& currentPosition) const {
    const engine::Vec3 local = transform()->InverseTransformPoint(currentPosition);
    float angle = 0.0f;
    if (math::NormalizedOrZero(local - startLocalPoint).z >= 0.0f) {
        angle = math::Angle(_startLineNormal, math::NormalizedOrZero(local - curveLocalOrigin));
        // The cap applies before the sign, so exitDegree is a magnitude for left and right bends
        // alike.
        if (exitDegree > 0.0f) {
            angle = std::min(angle, exitDegree);
        }
        // A start point to the right of the centre means the bend goes left. With the centre at
        // (-10, 0, 0), the start at the origin and 30 degrees swept, a step of 0.2 becomes about
        // (-0.1, 0, 0.17).
        if (_startLineNormal.x > 0.0f) {
            angle = -angle;
        }
    }
    const float radians = angle * math::kDeg2Rad;
    const float step = engine::Time::deltaTime() * speed;
    return transform()->TransformDirection(
        {step * std::sin(radians), 0.0f, step * std::cos(radians)});
}

void RegisterCurvePart(engine::ComponentRegistry& registry) {
    registry.Add<CurvePart>("CurvePart")
        .Field("startLocalPoint", &CurvePart::startLocalPoint,
               "a point on the curve's start line, curve-local")
        .Field("curveLocalOrigin", &CurvePart::curveLocalOrigin,
               "centre of the curve's arc, curve-local")
        .Field("exitDegree", &CurvePart::exitDegree,
               "largest angle turned through in the curve, degrees; 0 or less: no limit")
        .Range(-360, 360);
}

}  // namespace game
