/*
 * Moves a runner above, beyond and beside a road and checks where its child anchor lands after one
 * step. Within reach of the surface the anchor lies on the road under the parent; otherwise it
 * sits at the parent's own position.
 */
#include "game/runner/GroundAnchor.h"

#include "engine/core/GameObject.h"
#include "support/TestContext.h"
#include "support/TestCourse.h"

#include <gtest/gtest.h>

namespace {

using engine::Vec3;

TEST(GroundAnchor, StaysOnTheRoadBelowItsParentAndFollowsAFallOffIt) {
    testing_support::TestContext context;
    testing_support::NameRoadLayer();
    // A road 6 wide whose surface is at height 1, from z = 0 to 20.
    testing_support::AddRoadSection({0, 1, 0}, 0, 6, 20);
    engine::GameObject* runner = engine::GameObject::Create("Runner");
    runner->transform()->SetEulerAngles({0, 30, 0});
    engine::GameObject* ground = engine::GameObject::Create("Ground", runner->transform());
    ground->AddComponent<game::GroundAnchor>()->reach = 5.0f;

    struct Case {
        const char* what;
        Vec3 parent;
        Vec3 anchor;
    };
    // The surface is at 1 and the reach is 5, so the limit is a height of 6: 5.9 still finds the
    // road and 6.1 does not. At x = 4 the runner is past the road's edge at 3.
    const Case cases[] = {
        {"standing on the road", {1, 1, 5}, {1, 1, 5}},
        {"in a jump", {1, 4, 5}, {1, 1, 5}},
        {"just within reach", {1, 5.9f, 5}, {1, 1, 5}},
        {"beyond reach: with the parent", {1, 6.1f, 5}, {1, 6.1f, 5}},
        {"beside the road: with the parent", {4, 0.5f, 5}, {4, 0.5f, 5}},
    };
    for (const Case& c : cases) {
        runner->transform()->SetPosition(c.parent);
        context.Step();
        const Vec3 at = ground->transform()->position();
        EXPECT_NEAR(at.x, c.anchor.x, 1e-4f) << c.what;
        EXPECT_NEAR(at.y, c.anchor.y, 1e-4f) << c.what;
        EXPECT_NEAR(at.z, c.anchor.z, 1e-4f) << c.what;
        EXPECT_NEAR(ground->transform()->eulerAngles().y, 30.0f, 1e-3f) << "turns with the parent";
    }
}

}  // namespace
