/*
 * Builds small road generators in code and checks the mesh and mesh collider they produce.
 * RoadFixture makes the object, its path and its children, then adds the road component; the tests
 * step one frame for the first build and later move the anchors or call TriggerUpdate. The
 * parameterised suite checks which object carries the collider and that rebuilds reuse it. The
 * remaining tests cover a road without a path, raycasts after the path has moved, and a runner on
 * a winding road.
 */
#include "engine/core/GameObject.h"
#include "engine/geometry/Mesh.h"
#include "engine/path/Path.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/course/RunRoadMeshCreator.h"
#include "game/runner/RunCharacterController.h"
#include "support/TestContext.h"
#include "support/TestCourse.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using engine::GameObject;
using engine::MeshCollider;
using engine::Vec3;
using game::RunRoadMeshCreator;
using testing_support::TestContext;

namespace {

using State = game::RunCharacterAnimationController::State;

const std::vector<Vec3> kStraightAlongZ{{0, 0, 0}, {0, 0, 20}};
const std::vector<Vec3> kStraightAlongX{{0, 0, 0}, {20, 0, 0}};

// A generator object with a path; the road component is added once `arrange` has built the
// object's children, as a stage would have them.
struct RoadFixture {
    GameObject* object = nullptr;
    engine::PathCreator* path = nullptr;
    RunRoadMeshCreator* road = nullptr;

    RoadFixture(const std::function<void(GameObject*)>& arrange, bool withPath = true) {
        object = GameObject::Create("Road");
        path = object->AddComponent<engine::PathCreator>();
        path->SetAnchors(kStraightAlongZ);
        arrange(object);
        road = object->AddComponent<RunRoadMeshCreator>();
        // Without this the path component still sits on the object, but the road has not been
        // given it; a test can hand it over later.
        if (withPath) {
            road->pathCreator = path;
        }
        road->roadWidth = 4.0f;
        road->thickness = 0.5f;
    }
};

// Counts the object itself and its inactive descendants too, so a surplus collider anywhere in the
// road's hierarchy shows up.
int MeshCollidersUnder(const GameObject* object) {
    return static_cast<int>(object->GetComponentsInChildren<MeshCollider>(true).size());
}

GameObject* AddChild(GameObject* parent, const std::string& name) {
    return GameObject::Create(name, parent->transform());
}

struct ColliderCase {
    // Becomes the suffix of the test's name, so gtest needs it unique and made of letters, digits
    // or underscores.
    const char* name;
    // Builds the children; returns the object whose mesh collider the road must use (none: the
    // mesh holder, once the generator has made it).
    std::function<GameObject*(GameObject* road)> arrange;
    int collidersAfterFirstRebuild;
};

class RoadColliderTest : public ::testing::TestWithParam<ColliderCase> {};

TEST_P(RoadColliderTest, FoundOrAddedOnceThenReusedWithEachFreshMesh) {
    TestContext context;
    GameObject* expected = nullptr;
    // The fixture's constructor runs this lambda, so expected is filled in before the frame is
    // stepped.
    RoadFixture fixture([&](GameObject* road) { expected = GetParam().arrange(road); });
    context.Step();

    RunRoadMeshCreator* road = fixture.road;
    // A generated holder exists only after the step above, which is why arrange cannot return it.
    if (!expected) {
        expected = road->meshHolder();
    }
    ASSERT_NE(expected, nullptr);
    MeshCollider* collider = road->meshCollider();
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(collider->gameObject(), expected);
    EXPECT_EQ(MeshCollidersUnder(fixture.object), GetParam().collidersAfterFirstRebuild);
    EXPECT_EQ(collider->sharedMesh(), road->roadMesh());

    // Starts with the other axis, as the fixture laid the path along z, so both passes really
    // change it. The collider must stay the same object while its mesh follows the road's current
    // one.
    for (const auto& anchors : {kStraightAlongX, kStraightAlongZ}) {
        fixture.path->SetAnchors(anchors);
        road->TriggerUpdate();
        EXPECT_EQ(road->meshCollider(), collider);
        EXPECT_EQ(collider->sharedMesh(), road->roadMesh());
        EXPECT_EQ(MeshCollidersUnder(fixture.object), GetParam().collidersAfterFirstRebuild);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Arrangements, RoadColliderTest,
    ::testing::Values(ColliderCase{"AuthoredHolderGetsOne",
                                   [](GameObject* road) { return AddChild(road, "Holder"); }, 1},
                      ColliderCase{"GeneratedHolderGetsOne", [](GameObject*) { return nullptr; },
                                   1},
                      ColliderCase{"OneOnTheGeneratorIsReused",
                                   [](GameObject* road) {
                                       AddChild(road, "Holder");
                                       // The collider is on the generator itself, so it is used
                                       // although there is a child that could hold one.
                                       road->AddComponent<MeshCollider>();
                                       return road;
                                   },
                                   1},
                      ColliderCase{"OneDeeperDownIsReused",
                                   [](GameObject* road) {
                                       AddChild(road, "Holder");
                                       GameObject* deep = AddChild(AddChild(road, "Side"), "Deep");
                                       deep->AddComponent<MeshCollider>();
                                       return deep;
                                   },
                                   1},
                      ColliderCase{"OneOnAnInactiveChildIsPassedOver",
                                   [](GameObject* road) {
                                       GameObject* holder = AddChild(road, "Holder");
                                       GameObject* hidden = AddChild(road, "Hidden");
                                       hidden->AddComponent<MeshCollider>();
                                       // The hidden collider is not adopted but is still counted,
                                       // hence 2: this one and the new one on Holder.
                                       hidden->SetActive(false);
                                       return holder;
                                   },
                                   2}),
    [](const ::testing::TestParamInfo<ColliderCase>& info) { return info.param.name; });

TEST(RunRoadMeshCreatorTest, WithoutAChildNothingIsAssignedUntilARebuildMakesTheHolder) {
    TestContext context;
    RoadFixture fixture([](GameObject*) {}, false);
    context.Step();
    // No path means no build: no collider, no holder child, and no log line either.
    EXPECT_EQ(fixture.road->meshCollider(), nullptr);
    EXPECT_EQ(fixture.object->transform()->childCount(), 0);
    EXPECT_TRUE(context.log().lines().empty());

    fixture.road->pathCreator = fixture.path;
    // Builds within the call; no frame is stepped before the checks.
    fixture.road->TriggerUpdate();
    ASSERT_NE(fixture.road->meshCollider(), nullptr);
    EXPECT_EQ(fixture.road->meshCollider()->gameObject(), fixture.road->meshHolder());
    EXPECT_EQ(fixture.road->meshCollider()->sharedMesh(), fixture.road->roadMesh());
}

TEST(RunRoadMeshCreatorTest, RaysHitTheRoadWhereThePathNowRuns) {
    TestContext context;
    RoadFixture fixture([](GameObject* road) { AddChild(road, "Holder"); });
    context.Step();
    // Looks straight down from height 5 to -5 with no layer mask. On a path along z, (0, 15) is on
    // the centre line, while (15, 0) lies 15 to the side of a road of width 4.
    const auto hitsAt = [](float x, float z) {
        engine::RaycastHit hit;
        return engine::Physics::Raycast({x, 5, z}, {0, -1, 0}, hit, 10.0f);
    };
    EXPECT_TRUE(hitsAt(0, 15));
    EXPECT_FALSE(hitsAt(15, 0));

    // Neither TriggerUpdate nor a frame follows: changing the anchors must by itself rebuild the
    // mesh and refresh the collider that the rays meet.
    fixture.path->SetAnchors(kStraightAlongX);
    EXPECT_FALSE(hitsAt(0, 15)) << "the old road is gone from the physics world";
    EXPECT_TRUE(hitsAt(15, 0));
}

// The runner has no path to follow: edge sensing and alignment keep it on the generated road
// through a left and a right bend.
TEST(RunRoadMeshCreatorTest, TheRunnerRunsAGeneratedWindingRoadToItsEnd) {
    TestContext context;
    testing_support::NameRoadLayer();
    RoadFixture fixture(
        [](GameObject* road) { AddChild(road, "Holder")->SetLayer(testing_support::kRoadLayer); });
    fixture.path->SetAnchors(
        {{0, 0, 0}, {0, 0, 15}, {-8, 0, 35}, {-8, 0, 50}, {4, 0, 75}, {4, 0, 95}});
    fixture.road->roadWidth = 6.0f;
    fixture.road->flattenSurface = true;
    context.Step();

    auto* runner = testing_support::AddRunner<game::RunCharacterController>({0, 0, 1});
    runner->speed = 6.0f;
    runner->autoWalking = true;
    // Stops 3 short of the end, so the run is over before the runner reaches the last edge.
    const float end = fixture.path->length() - 3.0f;
    float along = 0.0f;
    // At speed 6, 1800 frames of 1/60 s allow 180 units against roughly 100 for the path. A runner
    // that stalls therefore ends the loop and fails the check on along.
    for (int frame = 0; frame < 60 * 30 && along < end; ++frame) {
        context.Step();
        const Vec3 at = runner->transform()->position();
        along = fixture.path->GetClosestDistanceAlongPath(at);
        const Vec3 centre = fixture.path->GetPointAtDistance(along);
        // Height is left out, so this measures horizontal drift from the nearest centre point; the
        // limit of 3 is half of roadWidth.
        ASSERT_LT(glm::length(Vec3(at.x - centre.x, 0, at.z - centre.z)), 3.0f)
            << "off the road at frame " << frame;
        ASSERT_NE(runner->CurrentState(), State::Falling) << "frame " << frame;
    }
    EXPECT_GE(along, end) << "the runner reached the road's end";
    EXPECT_EQ(runner->CurrentState(), State::Running);
}

}  // namespace
