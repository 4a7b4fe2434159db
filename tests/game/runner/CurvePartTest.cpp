#include "engine/core/GameObject.h"
#include "game/runner/CurvePart.h"
#include "game/runner/Vector3Extensions.h"
#include "support/Expect.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <cmath>

using engine::Vec3;
namespace ext = game::Vector3Extensions;

using testing_support::ExpectNear;

namespace {

TEST(Vector3ExtensionsTest, RotatePointAroundPivot) {
    const Vec3 pivot{1, 2, 3};
    ExpectNear(ext::RotatePointAroundPivot(pivot, pivot, {12, 34, 56}), pivot);
    ExpectNear(ext::RotatePointAroundPivot({0, 0, 5}, {0, 0, 0}, {0, 90, 0}), {5, 0, 0});
    ExpectNear(ext::RotatePointAroundPivot({0, 0, 5}, {0, 0, 0}, {0, -90, 0}), {-5, 0, 0});
    // The sensor's use: a look-at point 5 ahead of a pivot 5 above, turned 10 degrees right.
    const float tenDegrees = 10 * engine::math::kDeg2Rad;
    ExpectNear(ext::RotatePointAroundPivot({0, 0, 5}, {0, 5, 0}, {0, 10, 0}),
               {5 * std::sin(tenDegrees), 0, 5 * std::cos(tenDegrees)});
}

TEST(Vector3ExtensionsTest, InvertGivesInfinityForZero) {
    Vec3 inverted = ext::Invert({2, -4, 0});
    EXPECT_FLOAT_EQ(inverted.x, 0.5f);
    EXPECT_FLOAT_EQ(inverted.y, -0.25f);
    EXPECT_TRUE(std::isinf(inverted.z));
}

// A runner point driven only by the curve's motion, one physics step at a time.
class CurveRide {
public:
    CurveRide(game::CurvePart& curve, Vec3 start) : curve_(curve), position_(start) {}
    Vec3 Step(float speed) {
        Vec3 motion = curve_.NextMotion(speed, position_);
        position_ += motion;
        return motion;
    }
    Vec3 position() const { return position_; }

private:
    game::CurvePart& curve_;
    Vec3 position_;
};

TEST(CurvePartTest, NinetyDegreeRightTurnFollowsTheArcThenRunsStraight) {
    testing_support::TestContext context;
    context.Step();  // motion scales with the frame time
    auto* curve = engine::GameObject::Create("curve")->AddComponent<game::CurvePart>();
    // Arc of radius 5 about a centre to the right of the start line.
    curve->startLocalPoint = {0, 0, 0};
    curve->curveLocalOrigin = {5, 0, 0};
    curve->exitDegree = 90;
    curve->Awake();  // fields set after creation: recompute the start line as the loader would

    CurveRide ride(*curve, {0, 0, 0});
    Vec3 heading{0, 0, 1};
    float maxDistanceFromArc = 0.0f;
    for (int step = 0; step < 600; ++step) {
        Vec3 motion = ride.Step(4.0f);
        heading = glm::normalize(motion);
        if (ride.position().x < 5.0f) {
            float radius = glm::length(ride.position() - Vec3{5, 0, 0});
            maxDistanceFromArc = std::max(maxDistanceFromArc, std::abs(radius - 5.0f));
        }
    }
    ExpectNear(heading, {1, 0, 0}, 1e-5f);
    EXPECT_LT(maxDistanceFromArc, 0.1f) << "tangent steps stay close to the arc";
}

TEST(CurvePartTest, BeforeTheStartLineAndLeftTurnsAndUnlimitedCurves) {
    testing_support::TestContext context;
    context.Step();
    engine::GameObject* object = engine::GameObject::Create("curve");
    object->transform()->SetEulerAngles({0, 90, 0});  // the curve faces +x in the world
    auto* curve = object->AddComponent<game::CurvePart>();
    curve->startLocalPoint = {0, 0, 0};
    curve->curveLocalOrigin = {-5, 0, 0};  // centre on the left: a left turn
    curve->exitDegree = 0;
    curve->Awake();

    Vec3 before = curve->NextMotion(1.0f, object->transform()->TransformPoint({0, 0, -2}));
    // Straight along the curve's forward axis.
    ExpectNear(glm::normalize(before), {1, 0, 0});

    // A quarter of the way round the arc, the runner heads 90 degrees to the left.
    Vec3 quarter = object->transform()->TransformPoint({-5, 0, 5});
    ExpectNear(glm::normalize(curve->NextMotion(1.0f, quarter)), {0, 0, 1});
    // Without a limit, half way round it heads back.
    Vec3 half = object->transform()->TransformPoint({-10, 0, 0.001f});
    ExpectNear(glm::normalize(curve->NextMotion(1.0f, half)), {-1, 0, 0}, 1e-3f);
}

}  // namespace
