/*
 * Steps a RagdollWalker through frames of exactly one physics step and compares its thighs and
 * pelvis with values worked out per step. The thigh rig serves the raising and stepping tests, the
 * pelvis rig those that pull and turn the pelvis. Nearly every test builds its rig, runs one step
 * for start-up, switches the walker to a ragdoll and only then measures. A raised thigh is
 * recognised by its constraint flags, which RecordRaises turns into a list of timed raises for the
 * stepping tests.
 */
#include "WalkerRigs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "game/GameComponents.h"
#include "game/ragdoll/RagdollWalker.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using engine::GameObject;
using engine::InputDevice;
using engine::KeyCode;
using engine::Rigidbody;
using engine::RigidbodyConstraints;
using engine::Vec3;
using game::RagdollWalker;
using TurnDirection = RagdollWalker::TurnDirection;
namespace math = engine::math;

namespace {

// Frames one physics step long, so that each frame samples exactly one step.
constexpr float kStep = 0.02f;

// Tables build a world per case, so each test makes its own context.
class RagdollWalkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::RegisterGameComponents();
        // The stepping routine draws its start delay and first thigh from the engine's Random: a
        // fixed seed keeps the outcome independent of the tests that ran before.
        engine::Random::InitState(1);
    }
    // A failed ASSERT leaves a test before its own key release, so the keys are let go here as
    // well.
    void TearDown() override { InputDevice::ReleaseAll(); }
};

void StepOnce(testing_support::TestContext& context) {
    context.Step(1, kStep);
}

// The comparison is exact: the rig's thighs carry no flags at rest, and a raised one carries this
// flag alone. A thigh with further flags would count as lowered.
bool Raised(const Rigidbody* hip) {
    return hip->constraints() == RigidbodyConstraints::FreezeRotationZ;
}

// Opens the settings check to the tests.
class ValidatedWalker : public RagdollWalker {
public:
    using RagdollWalker::OnValidate;
};

// The limit is the start angle less the high twist limit, wrapped into 0 to 360: 340 - 40 gives
// 300, and 20 - 70 gives -50, which reads back as 310. The thigh has to move by speed times step
// in each step, stop at the limit and stay flagged as raised there until the key is released.
TEST_F(RagdollWalkerTest, AHeldKeyTurnsTheThighTowardItsLimitAtTheRaisingSpeed) {
    struct Case {
        const char* name;
        float start;  // local z at start-up
        float highTwistLimit;
        float speed;
        float limit;  // where it stops, as read back
    };
    for (const Case& c : {
             Case{"limit above 180, reached from above it", 340, 40, 120, 300},
             Case{"limit below 0 counts from 360", 20, 70, 200, 310},
             Case{"limit below 180", 40, 25, 90, 15},
             Case{"limit at 0", 15, 15, 60, 0},
             Case{"no room to rise", 45, 0, 150, 45},
         }) {
        SCOPED_TRACE(c.name);
        testing_support::TestContext context;
        walker_testing::ThighRig rig = walker_testing::MakeThighRig(c.start, c.highTwistLimit);
        rig.walker->raisingAngularSpeed = c.speed;
        context.Step(1, kStep);
        InputDevice::PressKey(KeyCode::A);
        rig.walker->SetIsRagdoll(true);

        // Degrees between the start and the limit, the way the thigh turns.
        const float room = math::Repeat(c.start - c.limit, 360.0f);
        // Five steps more than the way needs, to see the thigh stay at its limit. With 70 degrees
        // at 200 a second, each step turns 4, so 17 + 5 = 22 steps run and the limit is reached in
        // the 18th.
        const int steps = static_cast<int>(room / (c.speed * kStep)) + 5;
        for (int step = 1; step <= steps; ++step) {
            context.Step(1, kStep);
            // This may go below zero, as in 20 - 70 = -50, while the angle reads back as 310;
            // DeltaAngle treats the two as equal.
            const float expected = c.start - std::min(room, step * c.speed * kStep);
            const float z = rig.leftHip->transform()->localEulerAngles().z;
            ASSERT_NEAR(math::DeltaAngle(expected, z), 0.0f, 0.2f) << "step " << step;
            ASSERT_TRUE(Raised(rig.leftHip)) << "step " << step;
            // The A key drives the left thigh alone, so the right one must stay free throughout.
            ASSERT_EQ(rig.rightHip->constraints(), RigidbodyConstraints::None) << "step " << step;
        }
        EXPECT_NEAR(math::DeltaAngle(c.limit, rig.leftHip->transform()->localEulerAngles().z), 0.0f,
                    0.2f);

        InputDevice::ReleaseKey(KeyCode::A);
        // The release shows only after a step, since the flags are changed while stepping and not
        // when the key changes.
        context.Step(1, kStep);
        EXPECT_EQ(rig.leftHip->constraints(), RigidbodyConstraints::None) << "released";
    }
}

// Everything that could move the walker is in place, with held keys, a requested turn and both
// feet, but SetIsRagdoll is never called. Angles, flags and the pelvis must therefore stay as they
// were.
TEST_F(RagdollWalkerTest, AnAnimatedBodyIsLeftAlone) {
    testing_support::TestContext context;
    walker_testing::ThighRig rig = walker_testing::MakeThighRig(350, 40);
    RagdollWalker& walker = *rig.walker;
    // The thigh rig comes without feet, and a walker lacking one leaves its pelvis alone even as a
    // ragdoll. With both added, that rule cannot be what keeps the pelvis still.
    for (const char* name : {"LeftFoot", "RightFoot"}) {
        GameObject* foot = GameObject::Create(name, walker.transform());
        foot->transform()->SetPosition({name[0] == 'L' ? -0.1f : 0.1f, 0.1f, 1});
        (name[0] == 'L' ? walker.leftFoot : walker.rightFoot) = foot->AddComponent<Rigidbody>();
    }
    walker.SetTurn(TurnDirection::Right);
    StepOnce(context);
    InputDevice::PressKey(KeyCode::A);
    InputDevice::PressKey(KeyCode::D);
    const engine::Quat turn = walker.pelvis->rotation();
    const Vec3 at = walker.pelvis->position();
    context.Step(10, kStep);
    EXPECT_NEAR(rig.leftHip->transform()->localEulerAngles().z, 350.0f, 0.01f);
    EXPECT_EQ(rig.leftHip->constraints(), RigidbodyConstraints::None);
    EXPECT_EQ(rig.rightHip->constraints(), RigidbodyConstraints::None);
    EXPECT_EQ(walker.pelvis->rotation(), turn);
    EXPECT_EQ(walker.pelvis->position(), at);
}

// Each raise of a thigh as physics steps saw it: which thigh, and from when until when.
struct Raise {
    bool left;
    float from;
    // One step past the last sample that saw the thigh raised, so a raise seen in a single sample
    // lasts one step and not zero.
    float until;
};

// Samples both thighs after each step and opens an entry whenever one goes from lowered to raised,
// also when the other was lowered in that same step. A thigh already raised at the call is entered
// as if it rose at the first sample, so the first duration can come out short. A raise still going
// on at the end is cut off there.
std::vector<Raise> RecordRaises(const walker_testing::ThighRig& rig,
                                testing_support::TestContext& context, float seconds) {
    std::vector<Raise> raises;
    bool wasLeft = false;
    bool wasRight = false;
    // Rounded rather than truncated, because the float division can land just under the whole
    // number and lose a step.
    const int steps = static_cast<int>(std::lround(seconds / kStep));
    for (int i = 0; i < steps; ++i) {
        context.Step(1, kStep);
        const float now = engine::Time::time();
        const bool left = Raised(rig.leftHip);
        const bool right = Raised(rig.rightHip);
        // EXPECT and not ASSERT, since gtest's fatal checks can only be used in functions that
        // return void.
        EXPECT_FALSE(left && right) << "both raised at " << now;
        if ((left && !wasLeft) || (right && !wasRight)) {
            raises.push_back({left, now, now});
        }
        if (left || right) {
            // The list cannot be empty here: both flags start as lowered, so the first raised
            // sample has already added an entry.
            raises.back().until = now + kStep;
        }
        wasLeft = left;
        wasRight = right;
    }
    return raises;
}

// One case rests longer than it raises and the other the reverse, so the two settings cannot be
// swapped unnoticed. A cycle takes 0.74 s or 0.7 s, which leaves room for at least five raises in
// the 5 s recorded, even after the longest start delay.
TEST_F(RagdollWalkerTest, SteppingRaisesTheThighsInTurnForTheirDurationWithRestsBetween) {
    struct Case {
        float duration;
        float interval;
    };
    for (const Case& c : {Case{0.24f, 0.5f}, Case{0.5f, 0.2f}}) {
        SCOPED_TRACE(testing::Message() << c.duration << " s raised, " << c.interval << " s rest");
        testing_support::TestContext context;
        walker_testing::ThighRig rig = walker_testing::MakeThighRig(350, 40);
        rig.walker->debugAutoWalking = true;
        rig.walker->raisingDuration = c.duration;
        rig.walker->raisingInterval = c.interval;
        Rigidbody* pelvis = rig.walker->pelvis.get();
        // The rig freezes its pelvis completely. Only with the position flags taken away can the
        // last check see that stepping adds FreezePositionY.
        pelvis->SetConstraints(RigidbodyConstraints::FreezeRotation);
        context.Step(1, kStep);
        const float switched = engine::Time::time();
        rig.walker->SetIsRagdoll(true);
        EXPECT_TRUE(rig.walker->IsAutoWalking());

        const std::vector<Raise> raises = RecordRaises(rig, context, 5.0f);
        ASSERT_GE(raises.size(), 5u);
        EXPECT_LE(raises.front().from - switched, c.interval + 2 * kStep) << "random delay";
        // Stops one short of the end, because each raise is compared with the next and the last
        // may have been cut off by the end of the recording.
        for (std::size_t i = 0; i + 1 < raises.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "raise " << i);
            EXPECT_NE(raises[i].left, raises[i + 1].left) << "in turn";
            // The slack of 1.5 steps is 0.03 s: a switch may be seen one step early or late, but
            // not two.
            EXPECT_NEAR(raises[i].until - raises[i].from, c.duration, 1.5f * kStep);
            EXPECT_NEAR(raises[i + 1].from - raises[i].until, c.interval, 1.5f * kStep);
        }
        // Stepping holds the pelvis at its height on top of the flags it had.
        EXPECT_EQ(pelvis->constraints(),
                  RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionY);
    }
}

// Repeats the start of stepping with eight seeds, each in a world of its own. Both thighs must
// come first at least once, and the delays must differ by more than 0.1 s, which is over five
// steps and so more than sampling can account for.
TEST_F(RagdollWalkerTest, TheFirstThighAndTheStartDelayAreDrawnAtRandom) {
    std::vector<bool> firstLeft;
    std::vector<float> delays;
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        testing_support::TestContext context;
        // Replaces the seed from SetUp and has to come before the switch to a ragdoll, which
        // starts the routine that draws the numbers.
        engine::Random::InitState(seed);
        walker_testing::ThighRig rig = walker_testing::MakeThighRig(350, 40);
        rig.walker->debugAutoWalking = true;
        context.Step(1, kStep);
        const float switched = engine::Time::time();
        rig.walker->SetIsRagdoll(true);
        const std::vector<Raise> raises = RecordRaises(rig, context, 1.0f);
        // Guards the calls to front() below, which need at least one raise.
        ASSERT_FALSE(raises.empty());
        firstLeft.push_back(raises.front().left);
        delays.push_back(raises.front().from - switched);
    }
    EXPECT_NE(std::count(firstLeft.begin(), firstLeft.end(), true), 0);
    EXPECT_NE(std::count(firstLeft.begin(), firstLeft.end(), false), 0);
    const auto [shortest, longest] = std::minmax_element(delays.begin(), delays.end());
    EXPECT_GT(*longest - *shortest, 0.1f);
    EXPECT_LE(*longest, 0.4f + 2 * kStep);
}

// Stepping starts when the auto-walking flag changes from off to on while the body is a ragdoll. A
// flag set too early therefore blocks the start until it has been switched off and on again.
TEST_F(RagdollWalkerTest, AutoWalkingStartsOnlyOnARagdollAndOnlyOnce) {
    testing_support::TestContext context;
    walker_testing::ThighRig rig = walker_testing::MakeThighRig(350, 40);
    rig.walker->debugAutoWalking = true;
    StepOnce(context);

    // Asked while animated: the flag is kept, nothing starts, and becoming a ragdoll then finds
    // the flag already set.
    rig.walker->SetIsAutoWalking(true);
    EXPECT_TRUE(rig.walker->IsAutoWalking());
    rig.walker->SetIsRagdoll(true);
    EXPECT_TRUE(RecordRaises(rig, context, 2.0f).empty());

    // Off and on again on the ragdoll starts stepping.
    rig.walker->SetIsAutoWalking(false);
    rig.walker->SetIsAutoWalking(true);
    const std::vector<Raise> stepping = RecordRaises(rig, context, 2.0f);
    // The loop below waits for a raised thigh and has no bound of its own, so the test must end
    // here if stepping never started.
    ASSERT_GE(stepping.size(), 2u);

    // Off lowers the raised thigh at the next step and nothing more happens.
    while (!Raised(rig.leftHip) && !Raised(rig.rightHip)) {
        StepOnce(context);
    }
    rig.walker->SetIsAutoWalking(false);
    StepOnce(context);
    EXPECT_FALSE(Raised(rig.leftHip) || Raised(rig.rightHip));
    // Two seconds cover more than a whole cycle of raise and rest, so a routine still running
    // would show up.
    EXPECT_TRUE(RecordRaises(rig, context, 2.0f).empty());
}

// Leaving the ragdoll state does not end the auto-walking, so coming back must not start a second
// routine beside the first.
TEST_F(RagdollWalkerTest, SwitchingBackAndForthKeepsOneSteppingRoutine) {
    testing_support::TestContext context;
    walker_testing::ThighRig rig = walker_testing::MakeThighRig(350, 40);
    rig.walker->debugAutoWalking = true;
    StepOnce(context);
    rig.walker->SetIsRagdoll(true);
    // The result is not needed; the call lets stepping run for a second and checks that the thighs
    // are never raised together.
    RecordRaises(rig, context, 1.0f);

    // Animated: still auto-walking, but the physics step leaves the thighs as they are.
    rig.walker->SetIsRagdoll(false);
    EXPECT_TRUE(rig.walker->IsAutoWalking());
    // A thigh may be raised or lowered at this moment. Whichever it is, angles and flags must stay
    // frozen for the next 75 steps, or 1.5 s.
    const Vec3 left = rig.leftHip->transform()->localEulerAngles();
    const Vec3 right = rig.rightHip->transform()->localEulerAngles();
    const RigidbodyConstraints leftFlags = rig.leftHip->constraints();
    const RigidbodyConstraints rightFlags = rig.rightHip->constraints();
    context.Step(75, kStep);
    EXPECT_EQ(rig.leftHip->transform()->localEulerAngles(), left);
    EXPECT_EQ(rig.rightHip->transform()->localEulerAngles(), right);
    EXPECT_EQ(rig.leftHip->constraints(), leftFlags);
    EXPECT_EQ(rig.rightHip->constraints(), rightFlags);

    // A ragdoll again: the same routine goes on; a second one would overlap its raises.
    rig.walker->SetIsRagdoll(true);
    // Recording may begin in the middle of a raise, so the checks below look at the order and the
    // rests but not at the durations.
    const std::vector<Raise> raises = RecordRaises(rig, context, 4.0f);
    ASSERT_GE(raises.size(), 4u);
    for (std::size_t i = 0; i + 1 < raises.size(); ++i) {
        EXPECT_NE(raises[i].left, raises[i + 1].left);
        EXPECT_NEAR(raises[i + 1].from - raises[i].until, rig.walker->raisingInterval,
                    1.5f * kStep);
    }
}

// The settings check overrides the auto-walking flag only on a ragdoll. The flag set by hand
// survives while the body is animated, is cleared once debugRagdoll has made it a ragdoll with
// debugAutoWalking still off, and returns when that setting is turned on. The walker has no body
// parts attached, so the check has to work without them.
TEST_F(RagdollWalkerTest, TheSettingsCheckOfARunningRagdollFollowsDebugAutoWalking) {
    testing_support::TestContext context;
    GameObject* root = GameObject::Create("Walker");
    auto* walker = root->AddComponent<ValidatedWalker>();
    StepOnce(context);
    walker->SetIsAutoWalking(true);
    walker->OnValidate();
    EXPECT_TRUE(walker->IsAutoWalking()) << "animated: left as it is";

    // The base check makes the body a ragdoll first.
    walker->debugRagdoll = true;
    walker->OnValidate();
    EXPECT_TRUE(walker->IsRagdoll());
    EXPECT_FALSE(walker->IsAutoWalking());
    walker->debugAutoWalking = true;
    walker->OnValidate();
    EXPECT_TRUE(walker->IsAutoWalking());
}

// The foot whose direction lies closer to the pelvis's facing leads, and the pelvis moves along
// the facing until level with it. It gets no sideways move: a foot at x -0.1 and z 1 yields (0, 0,
// 1). With feet at (-0.5, 1.2) and (0.1, 0.8) in x and z, the angles are about 23 and 7 degrees,
// so the nearer foot wins and the move is 0.8.
TEST_F(RagdollWalkerTest, ThePelvisIsPulledOverTheLeadingFootAtItsStartUpHeight) {
    struct Case {
        const char* name;
        bool defaultAxes;  // otherwise the pelvis faces its own +z with +x on its right
        float yaw;         // of the whole rig
        Vec3 left;         // feet, relative to the pelvis in the rig's frame
        Vec3 right;
        float pelvisY;  // the pelvis moved to this height before the step
        // Zero means the whole way in one step. Otherwise a step covers its length divided by this
        // time: 0.02 / 0.1 is a fifth, so a foot 1 ahead moves the pelvis by 0.2.
        float lerpSeconds;
        Vec3 moved;  // of the pelvis over one step, in the rig's frame
    };
    // The feet hang 0.9 below the start-up height of 1, which puts them at 0.1 in the world.
    const float y = -0.9f;
    for (const Case& c : {
             Case{"left foot ahead: there in one step",
                  true,
                  0,
                  {-0.1f, y, 1},
                  {0.1f, y, 0},
                  1,
                  0,
                  {0, 0, 1}},
             Case{
                 "turned rig, other axes", false, 90, {-0.1f, y, 1}, {0.1f, y, 0}, 1, 0, {0, 0, 1}},
             Case{"a fifth of the way with a 0.1 s time constant",
                  true,
                  0,
                  {-0.1f, y, 1},
                  {0.1f, y, 0},
                  1,
                  0.1f,
                  {0, 0, 0.2f}},
             Case{"the foot closer to the facing leads, not the farther",
                  true,
                  0,
                  {-0.5f, y, 1.2f},
                  {0.1f, y, 0.8f},
                  1,
                  0,
                  {0, 0, 0.8f}},
             Case{"a lowered pelvis comes back up",
                  false,
                  0,
                  {-0.1f, y, 0.6f},
                  {0.1f, y, 0},
                  0.7f,
                  0,
                  {0, 0.3f, 0.6f}},
             Case{"both feet beside: no move",
                  true,
                  0,
                  {-0.4f, y, 0.2f},
                  {0.4f, y, 0.1f},
                  1,
                  0,
                  {0, 0, 0}},
             Case{"both feet as far ahead: no move",
                  true,
                  0,
                  {-0.1f, y, 0.5f},
                  {0.1f, y, 0.5f},
                  1,
                  0,
                  {0, 0, 0}},
             Case{"lowered, no foot leads: stays down",
                  true,
                  0,
                  {-0.1f, y, 0},
                  {0.1f, y, 0},
                  0.7f,
                  0,
                  {0, 0, 0}},
         }) {
        SCOPED_TRACE(c.name);
        testing_support::TestContext context;
        const engine::Quat yaw = math::FromEuler({0, c.yaw, 0});
        walker_testing::PelvisRig rig = walker_testing::MakePelvisRig(
            yaw * (c.defaultAxes ? walker_testing::DefaultAxesFacingForward() : math::Identity()),
            {0, 1, 0});
        if (!c.defaultAxes) {
            rig.walker->pelvisForward = {0, 0, 1};
            rig.walker->pelvisRight = {1, 0, 0};
        }
        rig.walker->lerpSecondForMatchingPelvisToFoot = c.lerpSeconds;
        // The walker takes its pelvis height from this step, so it has to run while the pelvis is
        // still at 1; lowering the pelvis any earlier would make 0.7 the height to keep.
        context.Step(1, kStep);
        const Vec3 start(0, c.pelvisY, 0);
        rig.pelvis->SetPosition(start);
        // Feet are placed from the start-up position and not from the lowered pelvis, so lowering
        // it leaves them where they are.
        rig.leftFoot->SetPosition(Vec3(0, 1, 0) + yaw * c.left);
        rig.rightFoot->SetPosition(Vec3(0, 1, 0) + yaw * c.right);
        rig.walker->SetIsRagdoll(true);
        context.Step(1, kStep);
        const Vec3 moved = rig.pelvis->position() - start;
        // Turned into the world like the rig itself: at yaw 90 a move of (0, 0, 1) becomes (1, 0,
        // 0).
        const Vec3 expected = yaw * c.moved;
        EXPECT_NEAR(moved.x, expected.x, 1e-4f);
        EXPECT_NEAR(moved.y, expected.y, 1e-4f);
        EXPECT_NEAR(moved.z, expected.z, 1e-4f);
    }
}

// The expected angle is the speed times half a second: 60 gives 30 to the right, 150 gives -75 to
// the left. An arrow key works without a requested turn and overrides one that asks for the other
// side.
TEST_F(RagdollWalkerTest, ThePelvisTurnsAboutItsUpAxisAtTheTurningSpeed) {
    struct Case {
        const char* name;
        bool defaultAxes;
        TurnDirection turn;
        KeyCode key;
        float speed;
        float degrees;  // turned in 0.5 s, clockwise seen from above
    };
    for (const Case& c : {
             Case{"asked right", true, TurnDirection::Right, KeyCode::None, 60, 30},
             Case{"asked left, other axes", false, TurnDirection::Left, KeyCode::None, 150, -75},
             Case{"right arrow", true, TurnDirection::None, KeyCode::RightArrow, 90, 45},
             Case{"left arrow wins over asked right", false, TurnDirection::Right,
                  KeyCode::LeftArrow, 90, -45},
             Case{"nothing asked", true, TurnDirection::None, KeyCode::None, 90, 0},
         }) {
        SCOPED_TRACE(c.name);
        testing_support::TestContext context;
        walker_testing::PelvisRig rig = walker_testing::MakePelvisRig(
            c.defaultAxes ? walker_testing::DefaultAxesFacingForward() : math::Identity(),
            {0, 1, 0});
        if (!c.defaultAxes) {
            rig.walker->pelvisForward = {0, 0, 1};
            rig.walker->pelvisRight = {1, 0, 0};
        }
        rig.walker->turnAngularSpeed = c.speed;
        rig.walker->SetTurn(c.turn);
        context.Step(1, kStep);
        // Right under the pelvis neither foot ever leads, whichever way it faces.
        rig.leftFoot->SetPosition({0, 0.1f, 0});
        rig.rightFoot->SetPosition({0, 0.1f, 0});
        rig.walker->SetIsRagdoll(true);
        if (c.key != KeyCode::None) {
            InputDevice::PressKey(c.key);
        }
        // 25 steps of 0.02 s make the half second that the table's angles are given for.
        context.Step(25, kStep);
        // The next case of the table would otherwise begin with this key still down.
        InputDevice::ReleaseAll();
        const Vec3 facing = rig.pelvis->rotation() * rig.walker->pelvisForward;
        EXPECT_NEAR(facing.y, 0.0f, 1e-4f) << "stays level";
        // The heading is 0 along +z and grows toward +x, which is clockwise seen from above.
        EXPECT_NEAR(std::atan2(facing.x, facing.z) * math::kRad2Deg, c.degrees, 0.05f);
        const Vec3 right = rig.pelvis->rotation() * rig.walker->pelvisRight;
        // Up crossed with the facing gives the walker's right, as (0, 1, 0) with (0, 0, 1) gives
        // (1, 0, 0). A pelvis that had rolled over would face correctly and still fail here.
        EXPECT_NEAR(glm::dot(right, glm::cross(Vec3(0, 1, 0), facing)), 1.0f, 1e-4f)
            << "right stays right";
        EXPECT_NEAR(glm::length(rig.pelvis->position() - Vec3(0, 1, 0)), 0.0f, 1e-4f);
    }
}

// A turn is requested and the one remaining foot is put well ahead, so either the turning or the
// pulling would show. Rotation and position are compared exactly, because nothing may touch them
// at all.
TEST_F(RagdollWalkerTest, WithoutBothFeetThePelvisNeitherTurnsNorMoves) {
    testing_support::TestContext context;
    walker_testing::PelvisRig rig =
        walker_testing::MakePelvisRig(walker_testing::DefaultAxesFacingForward(), {0, 1, 0});
    rig.walker->SetTurn(TurnDirection::Right);
    rig.walker->rightFoot = nullptr;
    StepOnce(context);
    rig.leftFoot->SetPosition({-0.1f, 0.1f, 1});
    rig.walker->SetIsRagdoll(true);
    context.Step(10, kStep);
    EXPECT_EQ(rig.pelvis->rotation(), walker_testing::DefaultAxesFacingForward());
    EXPECT_EQ(rig.pelvis->position(), Vec3(0, 1, 0));
}

}  // namespace
