/*
 * Runs RagdollAutopilot on a RagdollWalker and reads its decisions back from the walker's turn,
 * its enabled flag and its bodies. The first two tests use the bare pelvis rig, where one step
 * yields one decision; the last uses the full humanoid on a ground and lets physics run for
 * seconds. Each test builds its rig inside a TestContext, lets one step pass, switches the walker
 * to a ragdoll and then reads what further steps did. Key presses and the random generator are
 * shared between tests, so the fixture resets both.
 */
#include "WalkerRigs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "game/GameComponents.h"
#include "game/ragdoll/RagdollAutopilot.h"
#include "game/ragdoll/RagdollWalker.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

using engine::GameObject;
using engine::InputDevice;
using engine::KeyCode;
using engine::Rigidbody;
using engine::RigidbodyConstraints;
using engine::Vec3;
using game::RagdollAutopilot;
using game::RagdollWalker;
using TurnDirection = RagdollWalker::TurnDirection;
namespace math = engine::math;

namespace {

class RagdollAutopilotTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::RegisterGameComponents();
        // The stepping routine draws its start delay and first thigh from the engine's Random: a
        // fixed seed keeps the outcome independent of the tests that ran before.
        engine::Random::InitState(1);
    }
    // Needed because one test below keeps B pressed to its end; a key left down would collapse the
    // walker of the next test.
    void TearDown() override { InputDevice::ReleaseAll(); }
};

struct Piloted {
    walker_testing::PelvisRig rig;
    RagdollAutopilot* autopilot = nullptr;
    GameObject* target = nullptr;
};

// A walker on the pelvis rig, facing +z turned by `yaw`, with an autopilot toward `targetAt`.
// Exactly ahead or behind needs exact axes: those of an unturned pelvis.
Piloted MakePiloted(float yaw, const Vec3& targetAt, bool defaultAxes) {
    Piloted piloted;
    // The right-hand rotation applies first: it lays the pelvis axes out to face +z, and the yaw
    // then turns that result, so both axis layouts face the same way for the same yaw.
    piloted.rig = walker_testing::MakePelvisRig(
        math::FromEuler({0, yaw, 0}) *
            (defaultAxes ? walker_testing::DefaultAxesFacingForward() : math::Identity()),
        {0, 1, 0});
    // An unturned pelvis faces its own +z with +x on its right, so the walker has to be told these
    // axes in place of its defaults.
    if (!defaultAxes) {
        piloted.rig.walker->pelvisForward = {0, 0, 1};
        piloted.rig.walker->pelvisRight = {1, 0, 0};
    }
    // Without both feet the walker never turns the pelvis itself: the test sees one decision.
    piloted.rig.walker->rightFoot = nullptr;
    piloted.autopilot = piloted.rig.walker->gameObject()->AddComponent<RagdollAutopilot>();
    piloted.target = GameObject::Create("Target");
    piloted.target->transform()->SetPosition(targetAt);
    piloted.autopilot->target = piloted.target->transform();
    return piloted;
}

// The expected side follows from the target's offset along the walker's right. At yaw 90 the
// walker faces +x and its right is -z, so a target at (4, 0, -1) lies 1 to the right, while (1, 0,
// 3) lies 3 to the left. The heights of 5 and 2 in the table show that the vertical offset does
// not count.
TEST_F(RagdollAutopilotTest, AnAutoWalkingWalkerIsTurnedTowardTheTargetsSide) {
    struct Case {
        const char* name;
        float yaw;
        bool defaultAxes;
        Vec3 target;
        TurnDirection turn;
    };
    for (const Case& c : {
             Case{"right", 0, true, {2, 5, 1}, TurnDirection::Right},
             Case{"left, other axes", 0, false, {-3, 0, -1}, TurnDirection::Left},
             Case{"straight ahead", 0, false, {0, 0, 4}, TurnDirection::None},
             Case{"straight behind", 0, false, {0, 2, -4}, TurnDirection::None},
             Case{"walker facing +x, target ahead of it and to its right",
                  90,
                  true,
                  {4, 0, -1},
                  TurnDirection::Right},
             Case{
                 "walker facing +x, target to its left", 90, false, {1, 0, 3}, TurnDirection::Left},
         }) {
        SCOPED_TRACE(c.name);
        testing_support::TestContext context;
        Piloted piloted = MakePiloted(c.yaw, c.target, c.defaultAxes);
        RagdollWalker& walker = *piloted.rig.walker;
        // Something to change, so that None is seen being written.
        walker.SetTurn(c.turn == TurnDirection::None ? TurnDirection::Left : TurnDirection::None);
        context.Step();
        // The ragdoll comes first: a walker asked to auto-walk while still animated only keeps the
        // flag and starts no stepping.
        walker.SetIsRagdoll(true);
        walker.SetIsAutoWalking(true);
        context.Step();
        EXPECT_EQ(walker.Turn(), c.turn);
    }
}

TEST_F(RagdollAutopilotTest, NothingHappensUnlessTheWalkerAutoWalks) {
    testing_support::TestContext context;
    // The target lies to the right while the turn is preset to Left, so any steering would show as
    // a changed turn.
    Piloted piloted = MakePiloted(0, {3, 0, 0}, true);
    RagdollWalker& walker = *piloted.rig.walker;
    walker.SetTurn(TurnDirection::Left);
    context.Step();
    walker.SetIsRagdoll(true);
    // B stays down for the rest of the test. It does nothing for five steps, then collapses the
    // walker in the first step after auto-walking is switched on.
    InputDevice::PressKey(KeyCode::B);
    context.Step(5);
    EXPECT_EQ(walker.Turn(), TurnDirection::Left) << "not steered";
    EXPECT_TRUE(walker.enabled()) << "not collapsed";

    // Without a target it still collapses once walking.
    piloted.autopilot->target = nullptr;
    walker.SetIsAutoWalking(true);
    context.Step();
    EXPECT_EQ(walker.Turn(), TurnDirection::None);
    EXPECT_FALSE(walker.enabled());
}

TEST_F(RagdollAutopilotTest, HoldingBCollapsesAWalkingHumanoidForGood) {
    testing_support::TestContext context;
    const engine::StageLoadResult stage = walker_testing::LoadHumanoidTemplate();
    ASSERT_TRUE(stage.ok()) << stage.Report();
    walker_testing::AddGround();
    RagdollWalker* walker = walker_testing::MakeHumanoidWalker(stage, {0, 0, 0}, 0);
    // With this set, SetIsRagdoll(true) below also starts the auto-walking.
    walker->debugAutoWalking = true;
    GameObject* target = GameObject::Create("Target");
    target->transform()->SetPosition({3, 0, 3});
    walker->gameObject()->AddComponent<RagdollAutopilot>()->target = target->transform();
    context.Step();
    walker->SetIsRagdoll(true);
    context.Simulate(2.0f);
    // Without a turn in force here, the None expected after the collapse would prove nothing.
    ASSERT_NE(walker->Turn(), TurnDirection::None) << "steering before the collapse";
    Rigidbody* pelvis = walker->pelvis.get();
    const float height = pelvis->position().y;

    InputDevice::PressKey(KeyCode::B);
    context.Step();
    // The key is down for a single step, so whatever lasts beyond it comes from the collapse and
    // not from the key being held.
    InputDevice::ReleaseKey(KeyCode::B);
    EXPECT_FALSE(walker->enabled());
    EXPECT_FALSE(walker->IsAutoWalking());
    EXPECT_EQ(walker->Turn(), TurnDirection::None);
    EXPECT_TRUE(walker->IsRagdoll());
    // The humanoid's pelvis was built with its rotation and height frozen; the collapse has to
    // clear those flags, or the body could not fall over.
    for (const Rigidbody* bone : walker->GetComponentsInChildren<Rigidbody>()) {
        EXPECT_FALSE(bone->isKinematic()) << bone->gameObject()->name();
        EXPECT_EQ(bone->constraints(), RigidbodyConstraints::None) << bone->gameObject()->name();
    }

    // Thrown up, then down for good: a body landing that hard takes a few seconds to settle.
    float highest = height;
    for (int frame = 0; frame < 60 * 8; ++frame) {
        context.Step();
        highest = std::max(highest, pelvis->position().y);
    }
    EXPECT_GT(highest, height + 0.5f);
    // The resting place is taken after 480 frames, and the pelvis may drift less than 0.05 from it
    // over the next 240 while staying low in each of them.
    const Vec3 landed = pelvis->position();
    for (int frame = 0; frame < 60 * 4; ++frame) {
        context.Step();
        ASSERT_LT(pelvis->position().y, 0.4f) << "lying down";
    }
    EXPECT_LT(glm::length(pelvis->position() - landed), 0.05f) << "at rest";
    EXPECT_FALSE(walker->enabled());
}

}  // namespace
