/*
 * Checks that raycasts see collider changes made since the last query, with no simulation step in
 * between. Each case builds the same scene, queries it once so that the box is already placed,
 * applies its change, and then looks straight down at chosen points to see which collider is
 * there. The change functions and the test body share the objects through Scene.
 */
#include "PhysicsScene.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using engine::GameObject;
using engine::Physics;
using engine::RaycastHit;
using engine::Vec3;
using physics_testing::AddBox;
using testing_support::TestContext;

namespace {

// Name of the collider straight below `x, z` (rays from above), or "" for none.
std::string Below(float x, float z) {
    RaycastHit hit;
    // The ray runs from y = 10 to y = -10, so it passes through the 1-high boxes centred at y = 0.
    if (!Physics::Raycast({x, 10.0f, z}, {0, -1, 0}, hit, 20.0f)) {
        return "";
    }
    return hit.collider->gameObject()->name();
}

// The test body does not use these pointers after the change has run, so a case is free to destroy
// what they point to.
struct Scene {
    // A 4 x 1 x 0.5 box along x at the origin, under a parent at the origin, among boxes it
    // never touches.
    engine::BoxCollider* box = nullptr;
    GameObject* parent = nullptr;
    GameObject* elsewhere = nullptr;
};

// One change and what should be seen after it. Only x and z of each point count, as the rays
// always start at the same height.
struct SyncCase {
    const char* name;
    std::function<void(Scene&)> change;
    // Expected collider names straight below these points after the change.
    std::vector<std::pair<Vec3, std::string>> below;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// SyncCase. Failures then show the case's name.
void PrintTo(const SyncCase& value, std::ostream* out) {
    *out << value.name;
}

class ColliderSyncTest : public testing::TestWithParam<SyncCase> {};

TEST_P(ColliderSyncTest, WorldFollowsChangesMadeBetweenQueries) {
    TestContext context;
    Scene scene;
    scene.parent = GameObject::Create("parent");
    scene.elsewhere = GameObject::Create("elsewhere");
    scene.elsewhere->transform()->SetPosition({20, 0, 0});
    // Twenty unit boxes stand at x = -20, with z from 0 to 57 in steps of 3.
    for (int i = 0; i < 20; ++i) {
        AddBox("other", {-20.0f, 0.0f, 3.0f * static_cast<float>(i)}, Vec3(1.0f));
    }
    scene.box = AddBox("box", {0, 0, 0}, {4, 1, 0.5f});
    scene.box->transform()->SetParent(scene.parent->transform());
    // The world has placed everything once.
    ASSERT_EQ(Below(1.5f, 0), "box");

    // An ASSERT that fails inside a change function returns only from that function, so the checks
    // below still run.
    GetParam().change(scene);
    for (const auto& [point, name] : GetParam().below) {
        EXPECT_EQ(Below(point.x, point.z), name) << "at " << point.x << ", " << point.z;
    }
    // The boxes at z = 30 and z = 33 end at 30.5 and 32.5, so 31.5 is a gap, while 57 = 3 * 19 is
    // the last box. Both must hold whatever happened to the moved box.
    EXPECT_EQ(Below(-20.0f, 31.5f), "");
    EXPECT_EQ(Below(-20.0f, 57.0f), "other");
}

// 1.5 lies within the box's half length of 2 but outside its half depth of 0.25. A quarter turn
// about y therefore empties this point and fills kTurnedEnd.
const Vec3 kEnd{1.5f, 0, 0};
const Vec3 kTurnedEnd{0, 0, 1.5f};
// The same end after the box's centre has moved to x = 20.
const Vec3 kFarEnd{21.5f, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    Changes, ColliderSyncTest,
    testing::Values(
        SyncCase{"Moved",
                 [](Scene& s) {
                     s.box->transform()->SetPosition({20, 0, 0});
                 },
                 {{kEnd, ""}, {kFarEnd, "box"}}},
        SyncCase{"Rotated",
                 [](Scene& s) {
                     s.box->transform()->SetEulerAngles({0, 90, 0});
                 },
                 {{kEnd, ""}, {kTurnedEnd, "box"}}},
        SyncCase{"ParentRotated",
                 [](Scene& s) {
                     // Only the parent turns, so the box's world placement changes while its own
                     // local values stay the same.
                     s.parent->transform()->SetEulerAngles({0, 90, 0});
                 },
                 {{kEnd, ""}, {kTurnedEnd, "box"}}},
        SyncCase{"ReparentedKeepingLocalPlacement",
                 [](Scene& s) { s.box->transform()->SetParent(s.elsewhere->transform(), false); },
                 {{kEnd, ""}, {kFarEnd, "box"}}},
        SyncCase{"MovedTwiceBeforeAQuery",
                 [](Scene& s) {
                     // The stop at x = 10 is never queried, and the empty result at 11.5 shows
                     // that no trace of it remains.
                     s.box->transform()->SetPosition({10, 0, 0});
                     s.box->transform()->SetPosition({20, 0, 0});
                 },
                 {{kEnd, ""}, {{11.5f, 0, 0}, ""}, {kFarEnd, "box"}}},
        // The first query reads the placement; the watch must hear the second move too.
        SyncCase{"MovedAgainAfterAQuery",
                 [](Scene& s) {
                     s.box->transform()->SetPosition({10, 0, 0});
                     ASSERT_EQ(Below(11.5f, 0), "box");
                     // The box is 10 from its parent, so moving the parent to 10 carries it to 10
                     // + 10 = 20.
                     s.parent->transform()->SetPosition({10, 0, 0});
                 },
                 {{{11.5f, 0, 0}, ""}, {kFarEnd, "box"}}},
        SyncCase{"MovedThenDisabled",
                 [](Scene& s) {
                     s.box->transform()->SetPosition({20, 0, 0});
                     s.box->SetEnabled(false);
                 },
                 {{kEnd, ""}, {kFarEnd, ""}}},
        SyncCase{"DisabledMovedAndEnabledAgain",
                 [](Scene& s) {
                     s.box->SetEnabled(false);
                     // The move happens while the collider is disabled, so enabling it must pick
                     // up the new placement and not the one it had before.
                     s.box->transform()->SetPosition({20, 0, 0});
                     s.box->SetEnabled(true);
                 },
                 {{kEnd, ""}, {kFarEnd, "box"}}},
        SyncCase{"MovedThenDestroyed",
                 [](Scene& s) {
                     s.box->transform()->SetPosition({20, 0, 0});
                     // The object goes while its move has not yet been seen by a query, and it
                     // must appear at neither place.
                     s.box->gameObject()->DestroyImmediate();
                 },
                 {{kEnd, ""}, {kFarEnd, ""}}},
        SyncCase{"ParentDestroyedAfterAMove",
                 [](Scene& s) {
                     s.parent->transform()->SetPosition({20, 0, 0});
                     // The child box goes with its parent, so the far end is empty too.
                     s.parent->DestroyImmediate();
                 },
                 {{kEnd, ""}, {kFarEnd, ""}}},
        // Two colliders on one transform share its watch; both follow, and either may go.
        SyncCase{"SecondColliderOnTheTransform",
                 [](Scene& s) {
                     auto* second = s.box->gameObject()->AddComponent<engine::BoxCollider>();
                     // This box lies across the first to form a plus, so at z = 1.5 only the
                     // second can be hit.
                     second->SetSize({0.5f, 1, 4});
                     ASSERT_EQ(Below(kTurnedEnd.x, kTurnedEnd.z), "box");
                     s.box->transform()->SetPosition({20, 0, 0});
                     ASSERT_EQ(Below(20.0f, 1.5f), "box");
                     // With the first collider disabled, the move back to the origin must still
                     // reach the second. It spans only 0.25 to each side in x, which is why kEnd
                     // stays empty.
                     s.box->SetEnabled(false);
                     s.box->transform()->SetPosition({0, 0, 0});
                     EXPECT_EQ(Below(0.0f, 1.5f), "box");
                 },
                 {{kEnd, ""}, {kFarEnd, ""}, {{20.0f, 0, 1.5f}, ""}}}),
    [](const testing::TestParamInfo<SyncCase>& info) { return std::string(info.param.name); });

}  // namespace
