/*
 * Loads the walkers stage from the content tree and steps it for 600 frames, checking that two
 * auto-walking ragdolls reach their flags and stand again while a third stays down. The loop only
 * gathers each walker's closest approach and whether the bystander's hips were ever constrained.
 * The verdicts follow it, because both need the whole run.
 */
#include "WalkerRigs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/StageLoader.h"
#include "game/GameComponents.h"
#include "game/ragdoll/RagdollWalker.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>

using engine::GameObject;
using engine::RigidbodyConstraints;
using engine::Vec3;
using game::RagdollWalker;
using walker_testing::Flat;

namespace {

// Gives null both when no object has the name and when the object has no walker, so one assertion
// in the test covers both.
RagdollWalker* Walker(const char* name) {
    GameObject* object = GameObject::Find(name);
    return object ? object->GetComponent<RagdollWalker>() : nullptr;
}

TEST(WalkersStageTest, WalkersGetUpAndReachTheirFlagsAndTheBystanderStaysDown) {
    testing_support::TestContext context;
    game::RegisterGameComponents();
    // The stepping routine draws its start delay and first thigh from the engine's Random: a
    // fixed seed keeps the outcome independent of the tests that ran before.
    engine::Random::InitState(1);
    // The path starts at this source file, so it does not depend on the working directory: three
    // levels above tests/game/ragdoll is the folder that holds content.
    const auto stage = engine::LoadStage(std::filesystem::path(__FILE__).parent_path() /
                                         "../../../content/stages/walkers.stage.json");
    ASSERT_TRUE(stage.ok()) << stage.Report();
    struct Goal {
        RagdollWalker* walker;
        Vec3 flag;
        float closest = std::numeric_limits<float>::max();
    };
    Goal goals[] = {
        {Walker("Straight Walker"), GameObject::Find("Far Flag")->transform()->position()},
        {Walker("Side Walker"), GameObject::Find("Side Flag")->transform()->position()}};
    RagdollWalker* bystander = Walker("Bystander");
    ASSERT_TRUE(goals[0].walker && goals[1].walker && bystander);

    bool bystanderRaised = false;
    for (int frame = 0; frame < 60 * 10; ++frame) {
        context.Step();
        for (Goal& goal : goals) {
            // The minimum over the run, so a walker that touches its flag and then moves on still
            // counts.
            goal.closest = std::min(goal.closest, Flat(goal.walker->pelvis->position(), goal.flag));
        }
        // Latches: one frame with a constrained hip is enough to fail the check after the loop.
        bystanderRaised = bystanderRaised ||
                          bystander->leftHip->constraints() != RigidbodyConstraints::None ||
                          bystander->rightHip->constraints() != RigidbodyConstraints::None;
    }
    for (const Goal& goal : goals) {
        SCOPED_TRACE(goal.walker->gameObject()->name());
        EXPECT_TRUE(goal.walker->IsRagdoll()) << "knocked by its ball";
        EXPECT_TRUE(goal.walker->IsAutoWalking());
        EXPECT_LT(goal.closest, 0.6f) << "reached its flag";
        EXPECT_NEAR(goal.walker->pelvis->position().y, 1.0f, 0.05f) << "on its feet";
    }
    EXPECT_TRUE(bystander->IsRagdoll()) << "walked into";
    EXPECT_FALSE(bystanderRaised);
    // It may come to lie across a walker's legs, so its head tells best.
    EXPECT_LT(bystander->transform()->Find("Pelvis/Spine/Head")->position().y, 0.5f)
        << "lying down";
}

}  // namespace
