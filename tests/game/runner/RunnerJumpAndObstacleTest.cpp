/*
 * Checks the runner's jump, its fall past the road's end and its sideways push from an obstacle,
 * step by step on stages loaded from text. Load registers nothing itself: it relies on SetUp
 * having registered the stage types, then lets the runner land and run for ten steps. Jump presses
 * the key and plays the jump's first step, so measurements after it start one step into the rise.
 * Loops that wait for a state or position carry a limit, so a wrong motion fails a check instead
 * of running for ever.
 */
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/scene/StageLoader.h"
#include "support/RunnerStage.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <string>

using engine::GameObject;
using engine::InputDevice;
using engine::KeyCode;
using engine::Vec3;
using testing_support::RecordingRunner;
using State = game::RunCharacterAnimationController::State;

namespace {

class RunnerJumpAndObstacleTest : public ::testing::Test {
protected:
    void SetUp() override { testing_support::RegisterRunnerStageTypes(); }

    // Loads the stage, lets the runner land and run for a moment.
    RecordingRunner* Load(std::string_view runnerFields, std::string_view objects = "") {
        const engine::StageLoadResult stage = engine::LoadStageFromText(
            testing_support::RunnerStage(runnerFields, objects), "motion.stage");
        EXPECT_TRUE(stage.ok()) << stage.Report();
        Steps(10);
        GameObject* player = GameObject::Find("Player");
        return player ? player->GetComponent<RecordingRunner>() : nullptr;
    }
    // One physics step per frame.
    void Steps(int count) { context.Step(count, 0.02f); }
    void Jump() {
        // The key is down for exactly one step: long enough to be noticed, and released so that it
        // cannot ask for another jump on landing.
        InputDevice::PressKey(KeyCode::Space);
        Steps(1);
        InputDevice::ReleaseKey(KeyCode::Space);
    }

    testing_support::TestContext context;
};

TEST_F(RunnerJumpAndObstacleTest, AJumpRisesForPointEightSecondsThenSinksFasterUntilItLands) {
    RecordingRunner* runner = Load(R"("speed": 4, "autoWalking": true)");
    ASSERT_NE(runner, nullptr);
    ASSERT_EQ(runner->CurrentState(), State::Running);
    const float ground = runner->transform()->position().y;
    Jump();
    EXPECT_EQ(runner->CurrentState(), State::Jumping);
    // Rising at 1.4 g less the constant fall of g: 0.4 * 9.81 per second, forward at speed 4.
    float y = runner->transform()->position().y;
    float z = runner->transform()->position().z;
    int risingSteps = 0;
    for (int step = 0; step < 100; ++step) {
        Steps(1);
        const Vec3 at = runner->transform()->position();
        // The first step downwards marks the top. It must sink 0.131 units, against 0.078 per step
        // on the way up, and y keeps the highest position for the check after the loop.
        if (at.y < y) {
            EXPECT_NEAR(y - at.y, 9.81f * 2.0f / 3.0f * 0.02f, 1e-3f) << "sinking at 2/3 g";
            break;
        }
        EXPECT_NEAR(at.y - y, 0.4f * 9.81f * 0.02f, 1e-3f) << "rising at step " << step;
        EXPECT_NEAR(at.z - z, 4.0f * 0.02f, 1e-3f);
        y = at.y;
        z = at.z;
        ++risingSteps;
    }
    // 0.8 s of rise, counted in whole frames once the jump's own step has risen too.
    EXPECT_GE(risingSteps, 39);
    // 0.8 s are 40 steps, and the range leaves room for where the first and last frames fall. The
    // rise comes to roughly 40 * 0.078 = 3.1 units.
    EXPECT_LE(risingSteps, 42);
    EXPECT_NEAR(y - ground, 0.4f * 9.81f * 0.02f * static_cast<float>(risingSteps + 1), 1e-2f);
    EXPECT_EQ(runner->CurrentState(), State::Jumping);
    for (int step = 0; step < 100 && runner->CurrentState() == State::Jumping; ++step) {
        Steps(1);
    }
    EXPECT_EQ(runner->CurrentState(), State::Running) << "landed, running at speed 4";
    EXPECT_NEAR(runner->transform()->position().y, ground, 0.05f);
}

TEST_F(RunnerJumpAndObstacleTest, AJumpThatNeverLandsEndsFallingBelowMinusTwenty) {
    // Over the road's end at z = 190.
    RecordingRunner* runner = Load(R"("speed": 4, "autoWalking": true)");
    ASSERT_NE(runner, nullptr);
    // The jump carries the runner about 3.2 units forward while it rises, from near 188.7 to
    // beyond 190, so there is no road left to land on.
    runner->transform()->SetPosition({0, 0, 188.5f});
    Steps(2);
    ASSERT_EQ(runner->CurrentState(), State::Running);
    Jump();
    // The limit of -30 ends the loop should the jump never give way to falling; the state check
    // then fails.
    while (runner->CurrentState() == State::Jumping && runner->transform()->position().y > -30) {
        Steps(1);
    }
    EXPECT_EQ(runner->CurrentState(), State::Falling);
    EXPECT_LT(runner->transform()->position().y, -20.0f);
    // One step of sinking is about 0.13 units, so the half unit allowed covers the overshoot of
    // the frame that crosses -20.
    EXPECT_GT(runner->transform()->position().y, -20.5f) << "ends in the first frame below";
}

TEST_F(RunnerJumpAndObstacleTest, AnObstaclePushesTheRunnerAwayFromItsSide) {
    struct Case {
        float obstacleX;
        float side;  // the side the runner is pushed to
    };
    // An obstacle to the right pushes left and one to the left pushes right. Dead ahead, at x = 0,
    // there is no nearer side and the push goes left.
    for (const Case& c : {Case{0.3f, -1.0f}, Case{-0.3f, 1.0f}, Case{0.0f, -1.0f}}) {
        SCOPED_TRACE(c.obstacleX);
        RecordingRunner* runner = Load(R"("speed": 4, "autoWalking": true)",
                                       R"({"name": "Barrier", "tag": "Obstacle", "position": [)" +
                                           std::to_string(c.obstacleX) + R"(, 0, 6],
            "components": [{"type": "BoxCollider", "center": [0, 1, 0], "size": [1, 2, 0.4]}]})");
        ASSERT_NE(runner, nullptr);
        float pushed = 0.0f;
        // 150 steps at speed 4 would cover 12 units, so a runner that is pushed aside has time to
        // pass the box around z = 6. One that stays stuck leaves the loop and fails the check on
        // z.
        for (int step = 0; step < 150 && runner->transform()->position().z < 7.0f; ++step) {
            const float x = runner->transform()->position().x;
            Steps(1);
            const float dx = runner->transform()->position().x - x;
            // Steps with practically no sideways motion have no meaningful sign and are skipped.
            // Those that do move must all go the same way, so a runner that jitters from side to
            // side fails even if its total is right.
            if (std::abs(dx) > 1e-4f) {
                EXPECT_GT(dx * c.side, 0.0f) << "step " << step;
            }
            pushed += dx;
        }
        EXPECT_GT(runner->transform()->position().z, 7.0f) << "past the obstacle";
        EXPECT_GT(pushed * c.side, 0.4f);
        // The next case loads its own Player and Barrier. Clearing first ensures that Find returns
        // the new runner and that one obstacle stands in the way.
        context.runtime().ActiveScene().Clear();
    }
}

}  // namespace
