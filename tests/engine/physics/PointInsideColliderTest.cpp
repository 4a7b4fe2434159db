#include "PhysicsScene.h"
#include "engine/physics/PointInsideCollider.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

using engine::Vec3;

namespace {

TEST(PointInsideColliderTest, ARayTowardTheCentreThatHitsTheColliderStartedOutside) {
    testing_support::TestContext context;
    engine::BoxCollider* box = physics_testing::AddBox("Box", Vec3(0.0f, 1.0f, 0.0f), Vec3(2.0f));
    // Another box on the way must not count as the one asked about.
    physics_testing::AddBox("InFront", Vec3(4.0f, 1.0f, 0.0f), Vec3(1.0f));
    context.Step();
    struct Case {
        const char* name;
        Vec3 point;
        float maxDistance;
        bool inside;
    };
    const Case cases[] = {
        {"inside", {0.5f, 1.5f, -0.5f}, 10.0f, true},
        {"the centre", {0.0f, 1.0f, 0.0f}, 10.0f, true},
        {"outside", {0.0f, 1.0f, 5.0f}, 10.0f, false},
        {"outside behind another box", {6.0f, 1.0f, 0.0f}, 10.0f, false},
        // The surface lies 4 away: a shorter cast misses it and reads as inside.
        {"outside, beyond the cast", {0.0f, 1.0f, 5.0f}, 3.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::Utils::IsPointInsideCollider(c.point, box, c.maxDistance), c.inside);
    }
    EXPECT_FALSE(engine::Utils::IsPointInsideCollider(Vec3(0.0f), nullptr, 10.0f));
}

}  // namespace
