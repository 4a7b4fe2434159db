/*
 * Tests a component that turns a target about a pivot, and its variant that ties a sound to the
 * turning. The fixture builds a prop and a target, sets the designer values while the prop is
 * inactive, then activates it. Tests advance in frames of 0.02 s and read the result from the
 * target's position or yaw, the component's speed, or the audio source. They cover free and
 * sequential turning, the damping of a raised speed, and the pitch, start and pause of the sound.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/course/AutoRotation.h"
#include "game/course/AutoRotationWithAudio.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using engine::GameObject;
using engine::Vec3;
using game::AutoRotation;
using game::AutoRotationWithAudio;
using Branch = AutoRotation::BranchType;
using Turn = AutoRotation::RotationDirection;

namespace {

// Kept off the origin so that a turn about the world origin would give a wrong angle.
constexpr Vec3 kPivot{2.0f, 0.0f, 0.0f};

class AutoRotationTest : public ::testing::Test {
protected:
    // A prop at kPivot whose target starts 3 units ahead of it. `configure` runs before the
    // component wakes up, as the stage loader sets designer values.
    template <class T = AutoRotation, class Configure>
    T* AddProp(Configure configure, bool withTarget = true) {
        GameObject* prop = GameObject::Create("Prop");
        // While the object is inactive the component does not wake, so the configured values are
        // in place when SetActive(true) starts it.
        prop->SetActive(false);
        prop->transform()->SetPosition(kPivot);
        target_ = GameObject::Create("Target");
        target_->transform()->SetPosition(kPivot + Vec3(0, 0, 3));
        auto* rotation = prop->AddComponent<T>();
        // Without a target assigned, the target object still exists, so a test can measure that it
        // has not moved.
        if (withTarget) {
            rotation->targetObject = target_;
        }
        configure(*rotation);
        prop->SetActive(true);
        return rotation;
    }

    // How far the target has turned about the pivot, seen from above: positive is clockwise.
    float TurnedDegrees() const {
        // Straight ahead, (0, 0, 3), gives 0 and (3, 0, 0) gives 90. The angle wraps at 180, so
        // tests keep their turns below half a circle.
        const Vec3 offset = target_->transform()->position() - kPivot;
        return std::atan2(offset.x, offset.z) * engine::math::kRad2Deg;
    }

    // Frames of 0.02 s hold one physics step each.
    void Steps(int count) { context_.Step(count, 0.02f); }

    testing_support::TestContext context_;
    // Set by AddProp and replaced on each call, so the helpers measure the target of the latest
    // prop.
    GameObject* target_ = nullptr;
};

// One row of the table for rotators that do not follow a sequence.
struct FreeCase {
    const char* name;
    bool withAudio;
    bool playOnAwake;
    Turn initialDirection;
    bool withTarget;
    float expectedDegrees;  // after 1 s at 45 degrees per second
};

class FreeRotatorTest : public AutoRotationTest, public ::testing::WithParamInterface<FreeCase> {};

TEST_P(FreeRotatorTest, StartsAtCreationOnlyWhenAskedAndTurnsItsWay) {
    const FreeCase& c = GetParam();
    const auto configure = [&](AutoRotation& r) {
        r.accel = 45.0f;
        r.playOnAwake = c.playOnAwake;
        r.initialDirection = c.initialDirection;
    };
    // The two branches differ only in component type. The audio variant runs here with no audio
    // source assigned and must still turn.
    AutoRotation* rotation = c.withAudio ? AddProp<AutoRotationWithAudio>(configure, c.withTarget)
                                         : AddProp<AutoRotation>(configure, c.withTarget);
    // Each row that expects no movement must also report that it is not rotating, so a zero angle
    // cannot hide a rotator that runs without a target.
    EXPECT_EQ(rotation->IsRotating(), c.expectedDegrees != 0.0f);
    // 50 steps of 0.02 s make 1 s, so 45 degrees a second gives 45 degrees.
    Steps(50);
    EXPECT_NEAR(TurnedDegrees(), c.expectedDegrees, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FreeRotatorTest,
    ::testing::Values(FreeCase{"StillWithoutPlayOnAwake", false, false, Turn::Clockwise, true, 0},
                      FreeCase{"Clockwise", false, true, Turn::Clockwise, true, 45},
                      FreeCase{"Anticlockwise", false, true, Turn::Anticlockwise, true, -45},
                      FreeCase{"NoneStaysStill", false, true, Turn::None, true, 0},
                      FreeCase{"NoTargetNoStart", false, true, Turn::Clockwise, false, 0},
                      FreeCase{"AudioNoneTurnsClockwise", true, true, Turn::None, true, 45},
                      FreeCase{"AudioAnticlockwiseTurnsClockwise", true, true, Turn::Anticlockwise,
                               true, 45}),
    [](const ::testing::TestParamInfo<FreeCase>& info) { return info.param.name; });

TEST_F(AutoRotationTest, AStillFreeRotatorTurnsOnceStarted) {
    // playOnAwake is left unset, so the first ten steps must leave the target exactly where it
    // was.
    AutoRotation* rotation = AddProp([](AutoRotation& r) { r.accel = 90.0f; });
    Steps(10);
    EXPECT_FLOAT_EQ(TurnedDegrees(), 0.0f);
    rotation->StartRotation(Turn::Anticlockwise);
    Steps(50);
    EXPECT_NEAR(TurnedDegrees(), -90.0f, 1e-2f);
    // The angle staying at -90 shows that stopping leaves the target in place and does not turn it
    // back.
    rotation->StopRotation();
    Steps(10);
    EXPECT_NEAR(TurnedDegrees(), -90.0f, 1e-2f);
}

TEST_F(AutoRotationTest, ASequentialRotatorTakesOneBranchPerTriggerExitAndWrapsAround) {
    AutoRotation* rotation = AddProp([](AutoRotation& r) {
        r.accel = 50.0f;
        r.isSequential = true;
        r.sequenceList = {Branch::Left, Branch::Straight, Branch::Right};
    });
    // What the rotator should report, and how fast its target should turn, after a given number of
    // trigger exits.
    struct Expected {
        bool rotating;
        Turn direction;
        float degreesPerSecond;
    };
    // The index is the number of exits so far: three branches and three exits lead back to the
    // first branch.
    const std::vector<Expected> afterExits{
        {true, Turn::Anticlockwise, -50},  // entry 0, at creation
        {false, Turn::None, 0},            // Straight stops it
        {true, Turn::Clockwise, 50},
        {true, Turn::Anticlockwise, -50},  // wrapped round to entry 0
    };
    for (std::size_t exits = 0; exits < afterExits.size(); ++exits) {
        SCOPED_TRACE("after " + std::to_string(exits) + " trigger exits");
        if (exits > 0) {
            // Called by hand with no collider, which shows that the advance does not depend on who
            // left.
            rotation->OnTriggerExit(nullptr);
        }
        EXPECT_EQ(rotation->IsRotating(), afterExits[exits].rotating);
        EXPECT_EQ(rotation->Direction(), afterExits[exits].direction);
        // The target keeps its angle between branches, so each is judged by the difference: 50
        // degrees a second over 0.2 s is 10 degrees.
        const float before = TurnedDegrees();
        Steps(10);
        EXPECT_NEAR(TurnedDegrees() - before, afterExits[exits].degreesPerSecond * 0.2f, 1e-2f);
    }
}

// The same advance as above, but driven by the physics engine's own trigger callback.
TEST_F(AutoRotationTest, ASequentialRotatorAdvancesWhenABodyLeavesItsTrigger) {
    AutoRotation* rotation = AddProp([](AutoRotation& r) {
        r.isSequential = true;
        r.sequenceList = {Branch::Right, Branch::Left};
        r.gameObject()->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
    });
    GameObject* passer = GameObject::Create("Passer");
    passer->transform()->SetPosition(kPivot + Vec3(-3, 0, 0));
    passer->AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
    // Kinematic, so that the test alone sets its path and neither gravity nor contacts move it.
    passer->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    EXPECT_EQ(rotation->Direction(), Turn::Clockwise);
    for (int step = 1; step <= 30; ++step) {
        // Moves 0.2 units per step along x: from 3 units left of the pivot, it reaches the pivot
        // at step 15 and is 3 units past it at step 30.
        passer->transform()->SetPosition(kPivot + Vec3(-3.0f + 0.2f * step, 0, 0));
        Steps(1);
        if (step == 15) {
            EXPECT_EQ(rotation->Direction(), Turn::Clockwise) << "inside, nothing has left yet";
        }
    }
    EXPECT_EQ(rotation->Direction(), Turn::Anticlockwise) << "one exit, one branch further";
}

// An empty sequence has no branch to take, so creation, an explicit start and a trigger exit must
// all leave it stopped, without reading past the list.
TEST_F(AutoRotationTest, SequentialWithoutBranchesStaysStopped) {
    AutoRotation* rotation = AddProp([](AutoRotation& r) { r.isSequential = true; });
    EXPECT_FALSE(rotation->IsRotating());
    rotation->StartRotation(Turn::Clockwise);
    rotation->OnTriggerExit(nullptr);
    EXPECT_FALSE(rotation->IsRotating());
    EXPECT_EQ(rotation->Direction(), Turn::None);
}

// One row for the damping test; the speed is raised or lowered after creation, once the initial
// speed of 10 is known to the component.
struct DampingCase {
    const char* name;
    float dampingRate;
    float setSpeed;  // the initial speed is 10
    int steps;
    float expectedSpeed;
};

class DampingTest : public AutoRotationTest, public ::testing::WithParamInterface<DampingCase> {};

TEST_P(DampingTest, ARaisedSpeedDecaysTowardTheInitialOne) {
    const DampingCase& c = GetParam();
    AutoRotation* rotation = AddProp([&](AutoRotation& r) {
        r.accel = 10.0f;
        r.dampingRate = c.dampingRate;
        r.playOnAwake = true;
    });
    // Set after AddProp on purpose: a value given in the configure step would become the initial
    // speed, and there would be no excess to decay.
    rotation->accel = c.setSpeed;
    Steps(c.steps);
    EXPECT_NEAR(rotation->accel, c.expectedSpeed, 1e-3f);
}

// Only the excess over the initial speed shrinks. From 20, one step leaves 10 + 10 * 0.99 = 19.9,
// and a hundred leave 10 + 10 * 0.99^100, about 13.66. A speed below the initial one is lifted
// back in one step even with no damping.
INSTANTIATE_TEST_SUITE_P(
    Cases, DampingTest,
    ::testing::Values(DampingCase{"NoDampingKeepsItRaised", 0.0f, 20.0f, 50, 20.0f},
                      // At 50 Hz a rate of 0.5 takes 1 % of the excess per step.
                      DampingCase{"OnePercentPerStep", 0.5f, 20.0f, 1, 19.9f},
                      DampingCase{"HundredSteps", 0.5f, 20.0f, 100, 10.0f + 10.0f * 0.36603f},
                      DampingCase{"BelowTheInitialIsUndoneAtOnce", 0.0f, 4.0f, 1, 10.0f}),
    [](const ::testing::TestParamInfo<DampingCase>& info) { return info.param.name; });

// Fixes the order within a step: the speed decays first, then the target turns by the new speed.
TEST_F(AutoRotationTest, TheTurnUsesTheDecayedSpeed) {
    AutoRotation* rotation = AddProp([](AutoRotation& r) {
        r.accel = 10.0f;
        r.dampingRate = 0.5f;
        r.playOnAwake = true;
    });
    rotation->accel = 110.0f;
    Steps(1);
    // The excess of 100 loses 1 %, so the speed is 109 and the turn 2.18 degrees; turning before
    // the decay would give 2.2.
    EXPECT_NEAR(TurnedDegrees(), 0.02f * 109.0f, 1e-3f);
}

TEST_F(AutoRotationTest, ANewDirectionResetsTheSpeedTheSameOneKeepsIt) {
    AutoRotation* rotation = AddProp([](AutoRotation& r) {
        r.accel = 10.0f;
        r.playOnAwake = true;
    });
    rotation->accel = 30.0f;
    // The prop already turns clockwise from creation, so this call changes nothing and the raised
    // speed survives.
    rotation->StartRotation(Turn::Clockwise);
    EXPECT_FLOAT_EQ(rotation->accel, 30.0f);
    rotation->StartRotation(Turn::Anticlockwise);
    EXPECT_FLOAT_EQ(rotation->accel, 10.0f);

    // None is a new direction too: the speed resets, the turning goes on, backwards.
    rotation->accel = 30.0f;
    rotation->StartRotation(Turn::Clockwise);
    rotation->StartRotation(Turn::None);
    EXPECT_FLOAT_EQ(rotation->accel, 10.0f);
    EXPECT_TRUE(rotation->IsRotating());
    const float before = TurnedDegrees();
    Steps(10);
    // At the restored 10 degrees a second, ten steps of 0.02 s turn 2 degrees, and the sign shows
    // the backward direction.
    EXPECT_NEAR(TurnedDegrees() - before, -2.0f, 1e-3f);
}

TEST_F(AutoRotationTest, RotateTurnsAboutTheAxisThroughThePivotWithoutATargetNothing) {
    AutoRotation* rotation = AddProp([](AutoRotation& r) { r.rotationAxis = {1, 0, 0}; });
    // Turns at once by the given angle, with no frame stepped: the offset (0, 0, 3) becomes (0,
    // -3, 0).
    rotation->Rotate(90.0f);
    const Vec3 offset = target_->transform()->position() - kPivot;
    EXPECT_NEAR(offset.y, -3.0f, 1e-4f) << "ahead turns down about +x";
    EXPECT_NEAR(offset.z, 0.0f, 1e-4f);

    // With the target cleared, the call must do nothing; the old target is read again to show that
    // it stayed put.
    rotation->targetObject = nullptr;
    rotation->Rotate(90.0f);
    EXPECT_NEAR((target_->transform()->position() - kPivot).y, -3.0f, 1e-4f);
}

// An audio prop whose target the test turns by hand, standing in place at the pivot.
class RotationAudioTest : public AutoRotationTest {
protected:
    void SetUp() override {
        GameObject* speaker = GameObject::Create("Speaker");
        speaker->SetActive(false);
        source_ = speaker->AddComponent<engine::AudioSource>();
        // The source must stay silent until the component starts it, or the tests could not tell
        // who began the playback.
        source_->playOnAwake = false;
        source_->loop = true;
        // 1000 samples at 1000 Hz make a clip of 1 s, longer than these tests play it, so the play
        // time does not wrap.
        source_->clip = engine::AudioClip::Create("whirr", std::vector<float>(1000, 0.0f), 1000);
        speaker->SetActive(true);
        prop_ = AddProp<AutoRotationWithAudio>([this](AutoRotation& r) {
            r.accel = 100.0f;
            // The configure step receives the base type, but AddProp was asked for the audio
            // variant, so the downcast matches the real object.
            static_cast<AutoRotationWithAudio&>(r).audioSource = source_;
        });
        // At the pivot the turning changes only the target's rotation, which is what the pitch is
        // taken from.
        target_->transform()->SetPosition(kPivot);
    }
    void SetYaw(float degrees) { target_->transform()->SetLocalEulerAngles({0, degrees, 0}); }

    engine::AudioSource* source_ = nullptr;
    AutoRotationWithAudio* prop_ = nullptr;
};

// The yaw before and after one frame, the length of that frame, and the pitch it should give.
struct PitchCase {
    const char* name;
    float fromYaw;
    float toYaw;
    float frameTime;
    float expectedPitch;
};

class PitchTest : public RotationAudioTest, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(PitchTest, FollowsTheTargetsTurnOverTheFrame) {
    const PitchCase& c = GetParam();
    SetYaw(c.fromYaw);
    // This frame lets the component take in the starting yaw, so that the next one measures just
    // the turn from fromYaw to toYaw.
    context_.Step(1, 0.02f);
    // A value that no turning case expects, so an untouched pitch can be told from a computed one.
    source_->pitch = 0.5f;
    SetYaw(c.toYaw);
    context_.Step(1, c.frameTime);
    EXPECT_NEAR(source_->pitch, c.expectedPitch, 1e-6f);
}

// The pitch is the turning speed divided by the initial speed, in steps of 0.01: 2.4681 degrees in
// 0.02 s is 123.405 a second, so 1.23405 becomes 1.23. From 359 to 1 counts as +2 degrees, not
// -358. A frame of zero length has no speed, so the pitch is left alone.
INSTANTIATE_TEST_SUITE_P(Cases, PitchTest,
                         ::testing::Values(
                             // 2 degrees in 0.02 s is the initial 100 degrees per second.
                             PitchCase{"InitialSpeedIsOne", 30, 32, 0.02f, 1.0f},
                             PitchCase{"BackwardsIsNegative", 30, 28, 0.02f, -1.0f},
                             PitchCase{"StepsOfOneHundredth", 30, 32.4681f, 0.02f, 1.23f},
                             PitchCase{"ThroughZeroCountsTheShortWay", 359, 1, 0.02f, 1.0f},
                             PitchCase{"BackThroughZero", 1, 359, 0.02f, -1.0f},
                             PitchCase{"AStillFrameKeepsThePitch", 30, 32, 0.0f, 0.5f}),
                         [](const ::testing::TestParamInfo<PitchCase>& info) {
                             return info.param.name;
                         });

// Here the component does the turning itself, so its own step and the pitch measurement must agree
// on the speed.
TEST_F(RotationAudioTest, TurningAtTheInitialSpeedPlaysAtPitchOne) {
    prop_->StartRotation(Turn::Clockwise);
    Steps(3);
    EXPECT_FLOAT_EQ(source_->pitch, 1.0f);
}

TEST_F(RotationAudioTest, StartPlaysTheSoundStopPausesIt) {
    EXPECT_FALSE(source_->isPlaying());
    prop_->StartRotation(Turn::Anticlockwise);
    EXPECT_TRUE(source_->isPlaying());
    // The audio variant turns clockwise whatever direction it is asked for.
    EXPECT_EQ(prop_->Direction(), Turn::Clockwise);
    Steps(5);
    const float playedTo = source_->time();
    EXPECT_GT(playedTo, 0.0f);
    // Starting again while the sound plays must not rewind it, or each repeated call would be
    // heard as a jump.
    prop_->StartRotation(Turn::Clockwise);
    EXPECT_FLOAT_EQ(source_->time(), playedTo) << "a playing sound is not restarted";

    prop_->StopRotation();
    EXPECT_FALSE(source_->isPlaying());
    EXPECT_FALSE(prop_->IsRotating());
    Steps(5);
    // The position is kept, not reset to 0, which tells a pause from a stop.
    EXPECT_FLOAT_EQ(source_->time(), playedTo) << "paused";

    engine::AudioClip* other = engine::AudioClip::Create("hum", std::vector<float>(10, 0.0f), 1000);
    // Swaps the clip and starts in one call; the direction None still sets the audio variant
    // turning.
    prop_->UpdateAudioClipAndStartRotation(other, Turn::None);
    EXPECT_EQ(source_->clip.get(), other);
    EXPECT_TRUE(prop_->IsRotating());
    EXPECT_TRUE(source_->isPlaying());
}

// The clean-up goes by game object, not by the audioSource field: the two sources added to the
// prop stop, while the assigned one sits on the speaker and is left alone.
TEST_F(RotationAudioTest, DestroyingThePropStopsEverySoundOnItsObject) {
    GameObject* prop = prop_->gameObject();
    std::vector<engine::AudioSource*> sources;
    for (int i = 0; i < 2; ++i) {
        auto* source = prop->AddComponent<engine::AudioSource>();
        source->loop = true;
        source->clip = engine::AudioClip::Create("loop", std::vector<float>(1000, 0.0f), 1000);
        source->Play();
        sources.push_back(source);
    }
    source_->Play();
    Steps(2);
    ASSERT_TRUE(sources[0]->isPlaying());
    // Removes only the component, at once and without a frame; the prop and its sources remain and
    // can still be read below.
    prop_->DestroyImmediate();
    for (engine::AudioSource* source : sources) {
        EXPECT_FALSE(source->isPlaying());
        // Back at 0, so the sounds were stopped and not just paused.
        EXPECT_FLOAT_EQ(source->time(), 0.0f);
    }
    EXPECT_TRUE(source_->isPlaying()) << "a sound on another object plays on";
}

}  // namespace
