/*
 * Runs a real runner over small test roads and checks its position, heading, state and
 * notifications. A test lays road, adds a runner, then alternates simulated input with Steps,
 * whose frames of 0.02 s turn speeds into amounts per step: speed 4 is 0.08 units. The fixture's
 * context exists before the road layer is named and the screen size is set, and the drag figures
 * depend on that size. Many tests step a few frames before they measure, because a new runner
 * first has to land. Tests that loop over cases remove the old runner, or clear the scene, before
 * the next case.
 */
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Screen.h"
#include "game/core/EventManager.h"
#include "game/runner/CurvePart.h"
#include "game/runner/RunCharacterController.h"
#include "support/AllocationCounter.h"
#include "support/TestContext.h"
#include "support/TestCourse.h"

#include <gtest/gtest.h>

#include <cmath>

using engine::Input;
using engine::InputDevice;
using engine::KeyCode;
using engine::Vec3;
using game::RunCharacterController;
using State = game::RunCharacterAnimationController::State;
using testing_support::AddRoadSection;
using testing_support::AddRunner;

namespace {

// Opens the runner's protected surface and records its notifications.
class TestRunner : public RunCharacterController {
public:
    // One entry per arrival, holding the number of destinations still left, so {1} means that one
    // of two was reached.
    std::vector<int> arrivals;
    // Folds angles above 180 into the negative range, so a left turn reads as a negative number:
    // 350 becomes -10. Headings near zero can then be compared without a jump of 360.
    float Yaw() const {
        float yaw = transform()->eulerAngles().y;
        return yaw > 180.0f ? yaw - 360.0f : yaw;
    }
    using RunCharacterController::SetCurrentState;

protected:
    void OnArriveAtDestination(int rest) override { arrivals.push_back(rest); }
};

// GoogleTest builds a new fixture for each test, so road, runner and held keys do not carry over
// between tests. They do carry over between the cases of a loop inside one test.
class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::NameRoadLayer();
        // Drag distances scale with the screen width: the tests expect pixels * 17.5 / 1080 units.
        // Another width here would break those expectations.
        engine::Screen::SetResolution(1080, 1920);
    }
    TestRunner* RunnerOnWideRoad(Vec3 position = {0, 0, 0}, float yaw = 0) {
        // A section starts at its position and extends forward, so this one covers x from -50 to
        // 50 and z from -50 to 150. That keeps the edges out of reach for tests that are not about
        // them.
        AddRoadSection({0, 0, -50}, 0, 100, 200, "Ground");
        return AddRunner<TestRunner>(position, yaw);
    }
    // Frames at 0.02 s: one physics step each, so per-step amounts are easy to read.
    void Steps(int count) { context.Step(count, 0.02f); }

    testing_support::TestContext context;
};

TEST_F(RunnerTest, FinishAndBonusEndFreezeTheRunnerEvenInTheAir) {
    for (State frozen : {State::Finish, State::StageBonusEnd}) {
        TestRunner* runner = RunnerOnWideRoad({0, 5, 0});
        // Automatic walking is on and the runner hangs 5 units up, so without the freeze it would
        // move both forward and down. That is why the positions are compared for exact equality
        // below.
        runner->autoWalking = true;
        Steps(1);
        runner->SetCurrentState(frozen);
        const Vec3 before = runner->transform()->position();
        Steps(20);
        EXPECT_EQ(runner->transform()->position(), before);
        engine::Destroy(runner->gameObject());
        // Gives the destruction a frame to go through before the next case adds its runner.
        Steps(1);
    }
}

TEST_F(RunnerTest, SpeedChoosesWalkOrRunAndThePlaybackRate) {
    struct Case {
        float speed;
        State state;
        const char* multiplier;
        float value;
    };
    // Speed 3 still walks and 3.01 already runs. The playback rate is speed / 2 for walking and
    // speed / 4 for running: 3 / 2 = 1.5, 3.01 / 4 = 0.7525, 6 / 4 = 1.5.
    for (const Case& c : {Case{3.0f, State::Walking, "WalkMultiplier", 1.5f},
                          Case{3.01f, State::Running, "RunMultiplier", 0.7525f},
                          Case{6.0f, State::Running, "RunMultiplier", 1.5f},
                          Case{2.0f, State::Walking, "WalkMultiplier", 1.0f}}) {
        TestRunner* runner = RunnerOnWideRoad();
        runner->autoWalking = true;
        runner->speed = c.speed;
        Steps(10);
        EXPECT_EQ(runner->CurrentState(), c.state) << c.speed;
        auto* animator = runner->GetComponent<engine::Animator>();
        EXPECT_FLOAT_EQ(animator->GetFloat(c.multiplier), c.value) << c.speed;
        const float z = runner->transform()->position().z;
        // 50 steps of 0.02 s make one second, so the distance covered equals the speed.
        Steps(50);
        EXPECT_NEAR(runner->transform()->position().z - z, c.speed, 0.02f) << "one second";
        engine::Destroy(runner->gameObject());
        Steps(1);
    }
}

TEST_F(RunnerTest, DragMovesSidewaysAndARefusedDragStaysPending) {
    AddRoadSection({0, 0, 0}, 0, 4, 100);  // road from x = -2 to 2
    TestRunner* runner = AddRunner<TestRunner>({0, 0, 1});
    Steps(2);
    InputDevice::MoveMouse({500, 300});
    InputDevice::PressMouseButton(0);
    // The step with the button down fixes the drag's reference at pixel 500. Without it the later
    // moves would have nothing to be measured from.
    Steps(1);
    // 200 pixels of a 1080-pixel screen would be 3.24 units: off the road, refused.
    InputDevice::MoveMouse({700, 300});
    Steps(5);
    EXPECT_NEAR(runner->transform()->position().x, 0.0f, 1e-4f);
    // Back to 100 pixels from the reference: 1.62 units, on the road, taken in one step.
    InputDevice::MoveMouse({600, 300});
    Steps(1);
    // The refused move must leave the reference at 500: 600 - 500 = 100 pixels gives +1.62. Had
    // the refusal moved the reference to 700, the same pointer position would pull the runner left
    // by 1.62.
    EXPECT_NEAR(runner->transform()->position().x, 100.0f * 17.5f / 1080.0f, 1e-3f);
}

TEST_F(RunnerTest, ANewPressStartsANewDragWithoutAJump) {
    TestRunner* runner = RunnerOnWideRoad();
    Steps(2);
    InputDevice::MoveMouse({500, 300});
    InputDevice::PressMouseButton(0);
    Steps(1);
    InputDevice::MoveMouse({560, 300});
    Steps(1);
    const float afterFirst = runner->transform()->position().x;
    EXPECT_NEAR(afterFirst, 60.0f * 17.5f / 1080.0f, 1e-3f);
    InputDevice::ReleaseMouseButton(0);
    Steps(1);
    // The pointer travels from 560 to 900 with the button up. If the old reference survived the
    // release, these 340 pixels would throw the runner about 5.5 units sideways.
    InputDevice::MoveMouse({900, 300});
    InputDevice::PressMouseButton(0);
    Steps(2);
    EXPECT_NEAR(runner->transform()->position().x, afterFirst, 1e-4f) << "the press is no drag";
    InputDevice::MoveMouse({880, 300});
    Steps(1);
    // Measured from the new press at 900: -20 pixels is about -0.32 units, added to where the
    // first drag ended.
    EXPECT_NEAR(runner->transform()->position().x, afterFirst - 20.0f * 17.5f / 1080.0f, 1e-3f);
}

TEST_F(RunnerTest, WalkingOffTheEndFallsAtTheGravityRateAndLandsWalking) {
    AddRoadSection({0, 0, 0}, 0, 40, 6);
    AddRoadSection({0, -30, 0}, 0, 40, 100, "Below");
    TestRunner* runner = AddRunner<TestRunner>({0, 0, 4});
    // In this mode the runner walks off the road's end at z = 6, whereas the runner of
    // KeepForwardStopsAtTheRoadsEnd, left in its default mode, halts there.
    runner->directionControlMode = RunCharacterController::DirectionControlMode::RotatingDirection;
    runner->autoWalking = true;
    runner->speed = 2.0f;
    bool sawFalling = false;
    float previousY = 0.0f;
    // Waits for the landing after the spawn, so that a fall at the start is not mistaken for the
    // one off the road's end. The bound keeps a runner that never walks from hanging the test.
    for (int step = 0; step < 200 && runner->CurrentState() != State::Walking; ++step) {
        Steps(1);
    }
    for (int step = 0; step < 400; ++step) {
        Steps(1);
        if (runner->CurrentState() == State::Falling) {
            const float y = runner->transform()->position().y;
            // The first falling step has no earlier height to compare with, and below -29 the
            // landing may cut a step short. In between, each step drops 9.81 * 0.02 = 0.196 units:
            // the fall has a constant speed and does not accelerate.
            if (sawFalling && y > -29.0f) {
                EXPECT_NEAR(previousY - y, 9.81f * 0.02f, 1e-3f);
            }
            sawFalling = true;
            previousY = y;
        } else if (sawFalling) {
            break;
        }
    }
    EXPECT_TRUE(sawFalling);
    EXPECT_EQ(runner->CurrentState(), State::Walking) << "landed, walking at speed 2";
    EXPECT_NEAR(runner->transform()->position().y, -30.0f, 0.1f);
}

TEST_F(RunnerTest, KeepForwardStopsAtTheRoadsEnd) {
    AddRoadSection({0, 0, 0}, 0, 40, 10);
    TestRunner* runner = AddRunner<TestRunner>({0, 0, 2});
    runner->autoWalking = true;
    runner->speed = 4.0f;
    // 3 s at speed 4 would carry the runner 12 units, from z = 2 to 14, well past the end at 10.
    // Stopping short of 10 is therefore the road check at work and not a lack of time.
    Steps(150);
    const Vec3 stopped = runner->transform()->position();
    EXPECT_GT(stopped.z, 8.0f);
    EXPECT_LT(stopped.z, 10.0f);
    Steps(50);
    EXPECT_NEAR(runner->transform()->position().z, stopped.z, 1e-4f);
    EXPECT_NEAR(runner->Yaw(), 0.0f, 1e-3f);
}

// A curve section: its trigger tagged "Curve" covers the quarter arc of radius 5 about the
// centre, from the start line to where the arc heads along +x.
game::CurvePart* AddCurveSection(const Vec3& centre) {
    engine::GameObject* object = engine::GameObject::Create("Curve");
    object->SetTag("Curve");
    object->transform()->SetPosition(centre - Vec3(5, 0, 0));
    auto* trigger = object->AddComponent<engine::BoxCollider>();
    trigger->SetIsTrigger(true);
    trigger->SetCenter({3, 1, 3});
    trigger->SetSize({6, 2, 6});
    auto* curve = object->AddComponent<game::CurvePart>();
    curve->startLocalPoint = {0, 0, 0};
    curve->curveLocalOrigin = {5, 0, 0};
    curve->exitDegree = 90;
    // Awake is called after the three curve fields are set, so that it works from these values and
    // not from the defaults.
    curve->Awake();
    return curve;
}

TEST_F(RunnerTest, NinetyDegreeCurveTurnsTheHeadingThenRunsStraight) {
    // Sections face along the road: +z up to the curve, +x after it.
    AddRoadSection({0, 0, -20}, 0, 10, 25, "Before");
    // Turned by 90 degrees, this section runs from x = 5 to 55 and covers z from 0 to 10, so the
    // arc's exit at z = 5 lies on its middle line.
    AddRoadSection({5, 0, 5}, 90, 10, 50, "After");
    TestRunner* runner = AddRunner<TestRunner>({0, 0, -2});
    AddCurveSection({5, 0, 0});
    runner->autoWalking = true;
    runner->speed = 4.0f;
    // 1.2 s at speed 4 is about 4.8 units: 2 up to the trigger and 2.8 along an arc of 7.85. The
    // next 90 steps bring the total to about 12, which ends near x = 7, outside the trigger.
    Steps(60);
    EXPECT_TRUE(runner->IsOnCurve());
    Steps(90);
    EXPECT_FALSE(runner->IsOnCurve()) << "leaving the trigger leaves the curve";
    EXPECT_NEAR(runner->Yaw(), 90.0f, 0.5f);
    const Vec3 position = runner->transform()->position();
    EXPECT_NEAR(position.z, 5.0f, 0.3f) << "round the arc of radius 5";
    Steps(25);
    EXPECT_NEAR(runner->transform()->position().z, position.z, 1e-3f);
    EXPECT_NEAR(runner->Yaw(), 90.0f, 0.5f);
}

TEST_F(RunnerTest, AHandledCurveTriggerDoesNotTakeTheRunnerBack) {
    TestRunner* runner = RunnerOnWideRoad({0, 0, -2});
    AddCurveSection({5, 0, 0});
    runner->autoWalking = true;
    runner->speed = 4.0f;
    Steps(60);
    ASSERT_TRUE(runner->IsOnCurve());
    // Both position and heading are put back, so that the second approach matches the first. The
    // 40 steps below cover 3.2 units and enter the trigger again from z = -2.
    runner->transform()->SetPosition({0, 0, -2});  // out of the trigger, then in again
    runner->transform()->SetRotation(engine::math::Identity());
    Steps(2);
    EXPECT_FALSE(runner->IsOnCurve());
    Steps(40);
    EXPECT_FALSE(runner->IsOnCurve());
    EXPECT_NEAR(runner->Yaw(), 0.0f, 0.5f);
}

// Each pickup doubles the speed for five seconds of its own. The speed goes 4, 8, 16, then back to
// 8 when the first runs out and to 4 when the second does, so an expiry must divide by its own
// factor and not restore a remembered speed.
TEST_F(RunnerTest, SpeedUpsMultiplyAndEachRemovesItsOwnFactor) {
    TestRunner* runner = RunnerOnWideRoad();
    runner->speed = 4.0f;
    auto addSpeedUp = [&]() {
        engine::GameObject* pickup = engine::GameObject::Create("SpeedUp");
        pickup->SetTag("PowerUp");
        pickup->transform()->SetPosition(runner->transform()->position());
        auto* trigger = pickup->AddComponent<engine::SphereCollider>();
        trigger->SetIsTrigger(true);
        trigger->SetRadius(1.0f);
        // A Ref turns false once its object is destroyed, which lets the test see the removal; a
        // raw pointer would dangle.
        return engine::Ref<engine::GameObject>(pickup);
    };
    Steps(5);
    auto first = addSpeedUp();
    Steps(2);
    EXPECT_FALSE(first) << "a collected speed-up is removed";
    EXPECT_FLOAT_EQ(runner->speed, 8.0f);
    Steps(99);  // two seconds after the first
    addSpeedUp();
    Steps(2);
    EXPECT_FLOAT_EQ(runner->speed, 16.0f);
    // 2 + 99 + 2 + 150 = 253 steps are 5.06 s since the first pickup but only about 3 s since the
    // second. Another 100 steps take the second past five seconds too.
    Steps(150);  // five seconds after the first
    EXPECT_FLOAT_EQ(runner->speed, 8.0f);
    Steps(100);
    EXPECT_FLOAT_EQ(runner->speed, 4.0f);
}

TEST_F(RunnerTest, LeavingTheFinishLineFinishesOnceButNotifiesEachTime) {
    class FinishCounter : public TestRunner {
    public:
        int finishedCalls = 0;

    protected:
        void OnFinished() override { ++finishedCalls; }
    };
    AddRoadSection({0, 0, -1}, 0, 40, 100);
    auto* runner = AddRunner<FinishCounter>({0, 0, 0});
    int published = 0;
    game::EventManager::Instance()->StartListening(
        "EventName_OnFinished", engine::Listener<>::FromFunction([&published] { ++published; }));
    // Two lines, at z = 4 and 8. 100 steps at speed 4 would reach both, so a position below 6
    // shows that the first one stopped the runner.
    for (float z : {4.0f, 8.0f}) {
        engine::GameObject* line = engine::GameObject::Create("Finish");
        line->SetTag("FinishPoint");
        line->transform()->SetPosition({0, 1, z});
        auto* trigger = line->AddComponent<engine::BoxCollider>();
        trigger->SetIsTrigger(true);
        trigger->SetSize({40, 2, 1});
    }
    runner->autoWalking = true;
    runner->speed = 4.0f;
    Steps(100);
    EXPECT_EQ(runner->CurrentState(), State::Finish);
    EXPECT_EQ(published, 1);
    EXPECT_EQ(runner->finishedCalls, 1);
    const Vec3 finishedAt = runner->transform()->position();
    EXPECT_LT(finishedAt.z, 6.0f);
    Steps(20);
    EXPECT_EQ(runner->transform()->position(), finishedAt) << "a finished runner stands still";
    // The finished runner no longer walks, so it is placed inside the second line and then beyond
    // it. Leaving that line calls OnFinished again, while the event stays published once.
    runner->transform()->SetPosition({0, 0, 8});
    Steps(2);
    runner->transform()->SetPosition({0, 0, 10});
    Steps(2);
    EXPECT_EQ(published, 1);
    EXPECT_EQ(runner->finishedCalls, 2);
}

TEST_F(RunnerTest, WaypointArrivalWithinPointThree) {
    for (auto [offset, arrives] : {std::pair{0.29f, true}, std::pair{0.31f, false}}) {
        TestRunner* runner = RunnerOnWideRoad();
        Steps(3);
        const Vec3 here = runner->transform()->position();
        // The second destination, 20 units ahead, is far out of reach. It keeps the list from
        // emptying, so an arrival reports 1 left and a miss leaves 2.
        runner->SetDestinations({here + Vec3(offset, 0, 0), here + Vec3(0, 0, 20)});
        Steps(1);
        EXPECT_EQ(runner->arrivals, arrives ? std::vector<int>{1} : std::vector<int>{});
        EXPECT_EQ(runner->Destinations().size(), arrives ? 1u : 2u);
        engine::Destroy(runner->gameObject());
        Steps(1);
    }
}

TEST_F(RunnerTest, AlignmentClosesTheHeadingGapByAbout63PercentPerSecond) {
    TestRunner* runner = RunnerOnWideRoad({0, 0, 0}, 20.0f);
    Steps(51);  // the first step only lands the runner
    // Each step closes 2 percent of the gap. After 50 steps 0.98^50 = 0.364 of it is left, so 20
    // degrees shrink to about 7.3.
    EXPECT_NEAR(runner->Yaw(), 20.0f * std::pow(0.98f, 50.0f), 0.15f);
    // Reaching 0.01 degrees from 20 takes about 380 steps, so 1000 are ample. From there the
    // heading must stay exactly the same, hence the EXPECT_EQ on floats.
    Steps(1000);
    const float settled = runner->Yaw();
    EXPECT_LT(std::abs(settled), 0.0102f);
    Steps(50);
    EXPECT_EQ(runner->Yaw(), settled) << "no correction below 0.01 degrees";
}

TEST_F(RunnerTest, EdgeOnTheLeftTurnsRightEvenWhileDraggingLeft) {
    AddRoadSection({4.75f, 0, 0}, 0, 10, 100);  // left edge at x = -0.25
    TestRunner* runner = AddRunner<TestRunner>({0, 0, 1});
    runner->directionControlMode = RunCharacterController::DirectionControlMode::RotatingDirection;
    runner->autoWalking = true;
    runner->speed = 4.0f;
    Steps(3);
    InputDevice::MoveMouse({600, 300});
    InputDevice::PressMouseButton(0);
    Steps(1);
    for (int i = 0; i < 5; ++i) {
        // Pulls the pointer 20 pixels further left at each step, so the drag keeps asking for a
        // left turn while the missing road on that side asks for a right one. A positive yaw means
        // the edge won.
        InputDevice::MoveMouse({600.0f - 20.0f * (i + 1), 300});
        Steps(1);
    }
    EXPECT_GT(runner->Yaw(), 0.5f);
}

TEST_F(RunnerTest, BothArrowsTurnLeft) {
    TestRunner* runner = RunnerOnWideRoad();
    runner->autoWalking = true;
    runner->speed = 4.0f;
    Steps(3);
    InputDevice::PressKey(KeyCode::LeftArrow);
    InputDevice::PressKey(KeyCode::RightArrow);
    Steps(10);
    // A negative yaw is a left turn: with both keys held, neither the right arrow wins nor do the
    // two cancel out.
    EXPECT_LT(runner->Yaw(), -1.0f);
}

TEST_F(RunnerTest, TurnRampReachesFullRateAtSpeedFourAndHalfAtSpeedTwo) {
    for (auto [speed, fraction] : {std::pair{4.0f, 1.0f}, std::pair{2.0f, 0.5f}}) {
        TestRunner* runner = RunnerOnWideRoad();
        runner->autoWalking = true;
        runner->speed = speed;
        Steps(3);
        InputDevice::PressKey(KeyCode::RightArrow);
        Steps(2);
        const float early = runner->Yaw();
        Steps(1);
        const float earlyRate = runner->Yaw() - early;
        // The ramp lasts about 39 steps, and 53 have passed by the end of these. The full rate is
        // 90 degrees per second: 1.8 per step at speed 4 and 0.9 at speed 2.
        Steps(50);  // past the ramp's pi/4 s
        const float before = runner->Yaw();
        Steps(1);
        const float fullRate = runner->Yaw() - before;
        EXPECT_NEAR(fullRate, 90.0f * 0.02f * fraction, 1e-3f) << speed;
        EXPECT_LT(earlyRate, fullRate * 0.5f) << "a turn starts smoothly";
        // The key state belongs to the input device and not to the runner, so a key left down
        // would start the next case in mid-turn.
        InputDevice::ReleaseKey(KeyCode::RightArrow);
        engine::Destroy(runner->gameObject());
        Steps(1);
    }
}

TEST_F(RunnerTest, AGroundedStepCasts16RaysOr26WithSideProbesAndAllocatesNothing) {
    // On open road: three fans of five and the alignment ray. At the road's end both side fans
    // fail at the same probe, so the two sideways fans are cast too (each fan stops at its first
    // probe without road).
    struct Case {
        float roadLength;
        std::uint64_t fewest;
        std::uint64_t most;
    };
    // Three fans of five plus one ray make 16, and two more full fans make 26. Since a fan may
    // stop at its first probe, the short road only has to exceed 16. After ten steps the runner
    // has covered up to 0.8 of its 2.5 units.
    for (const Case& c : {Case{200.0f, 16, 16}, Case{2.5f, 17, 26}}) {
        const float roadLength = c.roadLength;
        AddRoadSection({0, 0, -1}, 0, 40, roadLength + 1);
        TestRunner* runner = AddRunner<TestRunner>({0, 0, 0});
        runner->autoWalking = true;
        runner->speed = 4.0f;
        Steps(10);
        ASSERT_TRUE(runner->IsGrounded());
        const std::uint64_t raysBefore = engine::Physics::raycastCount();
        testing_support::AllocationCounter allocations;
        // Called directly and not through Steps, so the counters see the runner's own work without
        // the rest of a frame.
        runner->FixedUpdate();
        EXPECT_EQ(allocations.count(), 0u) << roadLength;
        const std::uint64_t rays = engine::Physics::raycastCount() - raysBefore;
        EXPECT_GE(rays, c.fewest) << roadLength;
        EXPECT_LE(rays, c.most) << roadLength;
        // Removes the road as well as the runner; otherwise the 200-unit road would still lie
        // under the short case and hide its end.
        context.runtime().ActiveScene().Clear();
    }
}

}  // namespace
