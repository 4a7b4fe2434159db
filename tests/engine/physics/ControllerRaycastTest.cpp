#include "PhysicsScene.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::CharacterController;
using engine::GameObject;
using engine::Physics;
using engine::RaycastHit;
using engine::Vec3;
using testing_support::TestContext;

namespace {

CharacterController* AddWalker(const std::string& name, const Vec3& position) {
    GameObject* object = GameObject::Create(name);
    object->transform()->SetPosition(position);
    auto* controller = object->AddComponent<CharacterController>();
    controller->SetRadius(0.3f);
    controller->SetHeight(1.8f);
    return controller;
}

TEST(ControllerRaycastTest, RaysHitTheCapsuleWhereItStandsNow) {
    TestContext context;
    CharacterController* walker = AddWalker("walker", {0, 0, 5});
    physics_testing::AddBox("wall", {0, 0, 10}, Vec3(1.0f));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, walker);
    EXPECT_NEAR(hit.distance, 4.7f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    // From above onto the cap.
    ASSERT_TRUE(Physics::Raycast({0, 10, 5}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, walker);
    EXPECT_NEAR(hit.point.y, 0.9f, 1e-3f);

    // Moved by game code, the capsule is hit at its new place before any step.
    walker->transform()->SetPosition({3, 0, 5});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject()->name(), "wall");
    ASSERT_TRUE(Physics::Raycast({3, 0, 0}, {0, 0, 1}, hit, 5.0f));
    EXPECT_EQ(hit.collider, walker);
    EXPECT_FALSE(Physics::Raycast({3, 0, 0}, {0, 0, 1}, hit, 4.0f));

    // Masked out, disabled: passed through.
    walker->gameObject()->SetLayer(8);
    EXPECT_FALSE(Physics::Raycast({3, 0, 0}, {0, 0, 1}, hit, 8.0f, ~(1 << 8)));
    walker->gameObject()->SetLayer(0);
    walker->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast({3, 0, 0}, {0, 0, 1}, hit, 8.0f));
}

// A row of walkers 1.5 apart along x, for rays that cross many grid cells; with a crowd
// standing aside (parameter), long rays walk the cells they cross rather than every walker.
class ControllerRowTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        for (int i = 0; i < kCount; ++i) {
            row.push_back(AddWalker("w" + std::to_string(i), {1.5f * static_cast<float>(i), 0, 0}));
        }
        for (int i = 0; GetParam() && i < 400; ++i) {
            AddWalker("aside", {1.5f * static_cast<float>(i % 20), 0,
                                50.0f + 1.5f * static_cast<float>(i / 20)});
        }
    }

    static constexpr int kCount = 40;
    TestContext context;
    std::vector<CharacterController*> row;
};

TEST_P(ControllerRowTest, ARayAlongTheRowHitsEachWalkerOnceNearestFirst) {
    struct Case {
        const char* name;
        Vec3 origin;
        float maxDistance;
        int hits;
    };
    const Case cases[] = {
        {"from far off, unbounded", {-1000, 0.5f, 0}, Physics::kInfinity, kCount},
        {"from inside the row, bounded", {7.0f, 0.5f, 0}, 10.0f, 7},
        {"beside the row", {-1000, 0.5f, 0.5f}, Physics::kInfinity, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<RaycastHit> hits =
            Physics::RaycastAll(c.origin, {1, 0, 0}, c.maxDistance);
        ASSERT_EQ(static_cast<int>(hits.size()), c.hits);
        for (std::size_t i = 1; i < hits.size(); ++i) {
            EXPECT_NE(hits[i].collider, hits[i - 1].collider);
            // Bullet's convex ray casts are good to a few thousandths.
            EXPECT_NEAR(hits[i].distance - hits[i - 1].distance, 1.5f, 1e-2f);
        }
        RaycastHit nearest;
        EXPECT_EQ(Physics::Raycast(c.origin, {1, 0, 0}, nearest, c.maxDistance), c.hits > 0);
        if (c.hits > 0) {
            EXPECT_EQ(nearest.collider, hits.front().collider);
        }
    }
}

TEST_P(ControllerRowTest, ADiagonalRayHitsTheWalkersItPassesWithinTheirRadius) {
    // Walker i's axis lies 0.068 i beside the ray: 0.27 for walker 4, 0.34 for walker 5. (A
    // ray starting inside a capsule does not hit it.)
    const std::vector<RaycastHit> hits = Physics::RaycastAll({-1, 0.5f, -1.0f / 22}, {22, 0, 1});
    std::vector<std::string> names;
    for (const RaycastHit& hit : hits) {
        names.push_back(hit.collider->gameObject()->name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"w0", "w1", "w2", "w3", "w4"}));
}

INSTANTIATE_TEST_SUITE_P(Crowds, ControllerRowTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "WithACrowdAside" : "RowAlone";
                         });

}  // namespace
