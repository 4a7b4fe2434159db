/*
 * Loads the course stage from its content file and checks it in a running scene. The fixture
 * registers the game's components, loads the file and steps one frame before a test body runs, so
 * the tests see the generated road and the applied tilings. Two tests inspect that settled scene:
 * the road's collider and the texture repeats. The third steps on until the runner finishes,
 * watching its state on the way and then checking the signs, the windmill and the confetti.
 */
#include "engine/core/GameObject.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/StageLoader.h"
#include "game/GameComponents.h"
#include "game/course/AutoRotation.h"
#include "game/course/AutoTiling.h"
#include "game/course/RunRoadMeshCreator.h"
#include "game/runner/RunCharacterController.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using game::AutoRotation;
using Turn = AutoRotation::RotationDirection;
using State = game::RunCharacterAnimationController::State;

namespace {

class CourseStageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Registration must come before loading, since a stage names its components by type. A
        // failed assertion here makes gtest skip the test body, so the tests can rely on a loaded
        // stage.
        game::RegisterGameComponents();
        // Found relative to this source file, three folders up, so moving the test means changing
        // the path.
        const auto file = std::filesystem::path(__FILE__).parent_path() /
                          "../../../content/stages/course.stage.json";
        const auto result = engine::LoadStage(file);
        ASSERT_TRUE(result.ok()) << result.Report();
        context_.Step();
    }

    static engine::Transform* Object(const std::string& path) {
        const auto slash = path.find('/');
        GameObject* root = GameObject::Find(path.substr(0, slash));
        // Must return before the substr below when there is no slash: npos + 1 wraps to 0, so the
        // whole path would be looked up again as a child of the root.
        if (!root || slash == std::string::npos) {
            return root ? root->transform() : nullptr;
        }
        return root->transform()->Find(path.substr(slash + 1));
    }

    testing_support::TestContext context_;
};

TEST_F(CourseStageTest, TheDrawnRoadIsTheRoadTheRunnerStandsOn) {
    auto* road = Object("Road")->GetComponent<game::RunRoadMeshCreator>();
    ASSERT_NE(road, nullptr);
    engine::Transform* holder = Object("Road/Road Mesh Holder");
    ASSERT_EQ(road->meshCollider(), holder->GetComponent<engine::MeshCollider>());
    EXPECT_EQ(road->meshCollider()->sharedMesh(), road->roadMesh());

    const Vec3 start = Object("Player")->position();
    engine::RaycastHit hit;
    // The ray runs from 1 above the runner's position to 1 below it, and the mask limits it to the
    // Road layer.
    ASSERT_TRUE(engine::Physics::Raycast(start + Vec3(0, 1, 0), {0, -1, 0}, hit, 2.0f,
                                         engine::LayerMask::GetMask("Road")));
    EXPECT_EQ(hit.collider, road->meshCollider());
}

TEST_F(CourseStageTest, TiledTrimmingsKeepTheirTexturesProportions) {
    struct Expected {
        const char* object;
        // Kerb: 20 / 0.5 is 40 widths, and one repeat of a texture twice as tall as wide covers
        // two of them, so 20; pillar: 5.6 / 0.8 / 2 = 3.5.
        Vec2 tiling;
    };
    // Meadow: 25 repeats each way on a square texture; kerbs: 20 long, 0.5 wide, a 32 × 64
    // texture; pillars: 5.6 high, 0.8 wide, the same texture.
    for (const Expected& e : {Expected{"Meadow", {25, 25}}, Expected{"Start Kerbs/Left", {1, 20}},
                              Expected{"Finish Arch/Left Pillar", {1, 3.5f}}}) {
        SCOPED_TRACE(e.object);
        engine::Transform* object = Object(e.object);
        ASSERT_NE(object, nullptr);
        auto* tiling = object->GetComponent<game::AutoTiling>();
        ASSERT_TRUE(tiling->IsInitialized());
        const Vec2 scale =
            object->GetComponent<engine::Renderer>()->sharedMaterial()->mainTextureScale();
        EXPECT_NEAR(scale.x, e.tiling.x, 1e-4f);
        EXPECT_NEAR(scale.y, e.tiling.y, 1e-4f);
    }
}

TEST_F(CourseStageTest, TheRunnerFollowsTheBendsToTheFinishAndTheSignsPointTheWay) {
    auto* runner = Object("Player")->GetComponent<game::RunCharacterController>();
    struct Sign {
        const char* path;
        Turn afterTheRunnerPassed;
    };
    const Sign signs[] = {{"Sign Left Bend/Pivot", Turn::Anticlockwise},
                          {"Sign Right Bend/Pivot", Turn::Clockwise},
                          {"Sign Last Bend/Pivot", Turn::Anticlockwise}};
    for (const Sign& sign : signs) {
        EXPECT_FALSE(Object(sign.path)->GetComponent<AutoRotation>()->IsRotating()) << sign.path;
    }
    const Vec3 blade = Object("Windmill Start/Blades/Upright")->up();

    // Gives up after 2400 frames, 40 seconds at 60 a second, so a stuck runner fails the Finish
    // check below instead of hanging the test.
    for (int frame = 0; frame < 60 * 40 && runner->CurrentState() != State::Finish; ++frame) {
        context_.Step();
        ASSERT_NE(runner->CurrentState(), State::Falling) << "frame " << frame;
    }
    EXPECT_EQ(runner->CurrentState(), State::Finish);
    for (const Sign& sign : signs) {
        const auto* rotation = Object(sign.path)->GetComponent<AutoRotation>();
        EXPECT_TRUE(rotation->IsRotating()) << sign.path;
        EXPECT_EQ(rotation->Direction(), sign.afterTheRunnerPassed) << sign.path;
    }
    // Both vectors are directions of unit length, so the dot is the cosine of the angle between
    // them; below 0.999 means more than about 2.6 degrees.
    EXPECT_LT(glm::dot(blade, Object("Windmill Start/Blades/Upright")->up()), 0.999f)
        << "the windmill turned";
    for (const char* confetti : {"Finish Arch/Confetti Pink", "Finish Arch/Confetti Yellow",
                                 "Finish Arch/Confetti Mint"}) {
        EXPECT_TRUE(Object(confetti)->GetComponent<engine::ParticleSystem>()->isPlaying())
            << confetti;
    }
}

}  // namespace
