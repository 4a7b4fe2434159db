/*
 * Builds paths from a few anchors and checks the sampled points, the queries by distance and the
 * update event. Samples and length are in the path object's local space, while queries by distance
 * answer in world space, so some tests move or scale the object to tell the two apart. Setting the
 * anchors or the spacing resamples the path at once, without a frame having to pass.
 */
#include "engine/core/GameObject.h"
#include "engine/path/Path.h"
#include "support/Expect.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using engine::EndOfPathInstruction;
using engine::GameObject;
using engine::PathCreator;
using engine::Vec3;
using testing_support::TestContext;

using testing_support::ExpectNear;

namespace {

TEST(PathTest, StraightPathIsEvenlySampledAlongItsLength) {
    TestContext context;
    GameObject* object = GameObject::Create("Path");
    object->transform()->SetPosition({5, 0, 0});
    auto* path = object->AddComponent<PathCreator>();
    path->SetSpacing(0.3f);
    path->SetAnchors({{0, 0, 0}, {0, 0, 4}, {0, 0, 10}});
    EXPECT_NEAR(path->length(), 10.0f, 1e-3f);
    const auto& samples = path->samples();
    // 10 / 0.3 is 33.3, rounded up to 34 intervals with 35 ends. The real spacing shrinks to 10 /
    // 34, about 0.294, so that the last sample falls exactly on the end.
    ASSERT_EQ(samples.size(), 35u);  // ceil(10 / 0.3) intervals
    for (std::size_t i = 1; i < samples.size(); ++i) {
        EXPECT_NEAR(glm::length(samples[i].position - samples[i - 1].position), 10.0f / 34.0f,
                    2e-3f);
        ExpectNear(samples[i].tangent, {0, 0, 1});
        ExpectNear(samples[i].normal, {0, 1, 0});
    }
    ExpectNear(samples.back().position, {0, 0, 10});
    // The object's offset of 5 along x shows up here but not in the samples above.
    ExpectNear(path->GetPointAtDistance(2.5f), {5, 0, 2.5f});

    struct Case {
        float distance;
        EndOfPathInstruction end;
        float z;
    };
    // On a path of length 10, distance 12 wraps to 12 - 10 = 2, turns back to 10 - 2 = 8, or is
    // clamped to 10. A negative distance is clamped to the start.
    const Case cases[] = {
        {12.0f, EndOfPathInstruction::Loop, 2.0f},
        {12.0f, EndOfPathInstruction::Reverse, 8.0f},
        {12.0f, EndOfPathInstruction::Stop, 10.0f},
        {-1.0f, EndOfPathInstruction::Stop, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(path->GetPointAtDistance(c.distance, c.end).z, c.z, 1e-3f) << c.distance;
    }
}

TEST(PathTest, CurvePassesThroughItsAnchorsSmoothly) {
    TestContext context;
    auto* path = GameObject::Create("Path")->AddComponent<PathCreator>();
    path->SetSpacing(0.05f);
    const std::vector<Vec3> anchors{{0, 0, 0}, {0, 0, 10}, {10, 0, 20}, {10, 2, 30}};
    path->SetAnchors(anchors);
    for (const Vec3& anchor : anchors) {
        const float d = path->GetClosestDistanceAlongPath(anchor);
        EXPECT_LT(glm::length(path->GetPointAtDistance(d) - anchor), 0.05f);
    }
    const auto& samples = path->samples();
    for (std::size_t i = 1; i < samples.size(); ++i) {
        // No kinks: neighbouring tangents differ by a few degrees at this spacing.
        EXPECT_LT(engine::math::Angle(samples[i - 1].tangent, samples[i].tangent), 3.0f) << i;
        EXPECT_NEAR(glm::dot(samples[i].normal, samples[i].tangent), 0.0f, 1e-4f);
        EXPECT_GT(samples[i].normal.y, 0.9f);
    }
    // A curve is at least as long as the straight lines between its anchors. The first two, 10 and
    // about 14.1, are counted here; leaving out the third gives slack.
    EXPECT_GT(path->length(), 10.0f + std::sqrt(200.0f));
}

TEST(PathTest, ClosedPathLoopsWithoutRepeatingItsStart) {
    TestContext context;
    GameObject* object = GameObject::Create("Loop");
    object->transform()->SetLocalScale({2, 2, 2});
    auto* path = object->AddComponent<PathCreator>();
    path->SetSpacing(0.1f);
    path->SetAnchors({{0, 0, -5}, {5, 0, 0}, {0, 0, 5}, {-5, 0, 0}}, true);
    EXPECT_TRUE(path->isClosed());
    // Four anchors on a circle of radius 5 give a rounded loop a little inside the circle
    // (local units; the world loop is twice as large).
    EXPECT_GT(path->length(), 4.0f * std::sqrt(50.0f));
    // The bounds are the square through the anchors, 4 * 7.07 = 28.3, and the circle around them,
    // 31.4.
    EXPECT_LT(path->length(), 2.0f * engine::math::kPi * 5.0f);
    const auto& samples = path->samples();
    // The last sample must not repeat the first: the stretch from the last back to the first is an
    // interval like the others.
    EXPECT_GT(glm::length(samples.back().position - samples.front().position), 0.05f);
    // The seam turns no more sharply than the rest of the loop.
    float sharpest = 0.0f;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        sharpest =
            std::max(sharpest, engine::math::Angle(samples[i - 1].tangent, samples[i].tangent));
    }
    EXPECT_LE(engine::math::Angle(samples.back().tangent, samples.front().tangent),
              sharpest + 1e-3f);
    EXPECT_LT(engine::math::Angle(samples.back().normal, samples.front().normal), 1.0f);
    // The first anchor at z = -5 lies at -10 in the world because of the scale of 2. The full
    // length wraps round to the same point.
    ExpectNear(path->GetPointAtDistance(0.0f), {0, 0, -10});
    ExpectNear(path->GetPointAtDistance(path->length()), {0, 0, -10});
    // Closed paths loop whatever the end instruction says.
    ExpectNear(path->GetPointAtDistance(path->length() * 1.25f, EndOfPathInstruction::Stop),
               path->GetPointAtDistance(path->length() * 0.25f));
    // The four arcs are alike, so a quarter of the length ends at the second anchor, (5, 0, 0),
    // which is (10, 0, 0) in the world.
    ExpectNear(path->GetPointAtDistance(path->length() * 0.25f), {10, 0, 0}, 5e-3f);
}

TEST(PathTest, UpdatesAreAnnounced) {
    TestContext context;
    auto* path = GameObject::Create("Path")->AddComponent<PathCreator>();
    int updates = 0;
    path->pathUpdated.AddListener(engine::Listener<>::FromFunction([&updates] { ++updates; }));
    path->SetAnchors({{0, 0, 0}, {0, 0, 1}});
    path->SetSpacing(0.2f);
    path->OnValidate();
    // Each of the three calls announces one update, OnValidate too, though it changes no value.
    EXPECT_EQ(updates, 3);
    // One anchor makes a path of a single point and no length; every distance asked for must give
    // that point.
    path->SetAnchors({{1, 1, 1}});
    EXPECT_EQ(path->samples().size(), 1u);
    EXPECT_EQ(path->length(), 0.0f);
    ExpectNear(path->GetPointAtDistance(3.0f), {1, 1, 1});
}

}  // namespace
