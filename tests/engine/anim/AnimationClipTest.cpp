/*
 * Checks how an AnimationClip stores its keys and turns a time into bone poses. Adding a key under
 * a bone's name creates that bone's curve on first use, and curves are numbered in that order,
 * which is why the tests sample index 0. Rotations and offsets are separate key lists, each
 * interpolated on its own. The later tests cover what code that caches clips relies on: the
 * registry generation changes as clips come and go, and a clip's version rises with each edit.
 */
#include "engine/anim/AnimationClip.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Runtime.h"
#include "engine/math/Math.h"
#include "support/Expect.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using engine::AnimationClip;
using engine::BonePose;
using engine::Quat;
using engine::Vec3;

namespace {

// The turn about y that `rotation` makes, for rotations about y only.
float YawOf(const Quat& rotation) {
    const Vec3 forward = rotation * engine::math::kForward;
    // atan2 gives angles from -180 to 180 degrees, so the yaws used in these tests stay below 180.
    return std::atan2(forward.x, forward.z) * engine::math::kRad2Deg;
}

Quat Yaw(float degrees) {
    return engine::math::AngleAxis(degrees, engine::math::kUp);
}

class AnimationClipTest : public ::testing::Test {
protected:
    engine::Runtime runtime;
};

TEST_F(AnimationClipTest, RotationsSlerpAndOffsetsBlendLinearlyBetweenKeys) {
    AnimationClip* clip = AnimationClip::Create("Turn", 1.0f, false);
    clip->AddRotationKey("Arm", 0.0f, Yaw(0));
    clip->AddRotationKey("Arm", 1.0f, Yaw(120));
    clip->AddOffsetKey("Arm", 0.0f, {0, 0, 0});
    clip->AddOffsetKey("Arm", 0.5f, {0, 1, 0});
    clip->AddOffsetKey("Arm", 1.0f, {2, 1, 0});

    // The offsets have a middle key that the rotations lack. At 0.25 s the offset is halfway from
    // its first key to its second, giving y 0.5, while the rotation is a quarter of the way to 120
    // degrees, giving 30.
    struct Case {
        float time;
        float yaw;
        Vec3 offset;
    };
    // Slerp turns at a constant rate: a quarter of the way is a quarter of the angle.
    for (const Case& c :
         {Case{0.0f, 0, {0, 0, 0}}, Case{0.25f, 30, {0, 0.5f, 0}}, Case{0.5f, 60, {0, 1, 0}},
          Case{0.75f, 90, {1, 1, 0}}, Case{1.0f, 120, {2, 1, 0}}}) {
        const BonePose pose = clip->SampleCurve(0, c.time);
        EXPECT_NEAR(YawOf(pose.rotation), c.yaw, 1e-3f) << "at " << c.time;
        testing_support::ExpectNear(pose.offset, c.offset);
    }
}

TEST_F(AnimationClipTest, ALoopingClipWrapsTimeAndInterpolatesFromItsLastKeyToItsFirst) {
    AnimationClip* clip = AnimationClip::Create("Sway", 2.0f, true);
    clip->AddRotationKey("Head", 0.0f, Yaw(0));
    clip->AddRotationKey("Head", 1.0f, Yaw(80));

    struct Case {
        float time;
        float yaw;
    };
    // The clip is 2 s long, so 2.5 wraps to 0.5, 5.0 to 1.0 and -0.5 to 1.5. From the last key at
    // 1 s the yaw runs back to the first key at 2 s: at 1.5 it is halfway from 80 to 0, and at 1.9
    // only a tenth of the way is left, which is 8 degrees.
    for (const Case& c : {Case{0.5f, 40}, Case{1.5f, 40}, Case{2.5f, 40}, Case{5.0f, 80},
                          Case{-0.5f, 40}, Case{-1.0f, 80}, Case{1.9f, 8}}) {
        EXPECT_NEAR(YawOf(clip->SampleCurve(0, c.time).rotation), c.yaw, 1e-3f) << "at " << c.time;
    }
}

TEST_F(AnimationClipTest, AOneShotClipClampsTimeAndHoldsItsEndKeys) {
    AnimationClip* clip = AnimationClip::Create("Fall", 1.0f, false);
    clip->AddRotationKey("Spine", 0.2f, Yaw(10));
    clip->AddRotationKey("Spine", 0.6f, Yaw(50));

    struct Case {
        float time;
        float yaw;
    };
    // Between the keys, 0.4 s is halfway from 10 to 50 degrees, giving 30. Times before 0.2 s hold
    // the first key and times after 0.6 s the last, inside the clip's length as well as outside
    // it.
    for (const Case& c : {Case{-3.0f, 10}, Case{0.0f, 10}, Case{0.4f, 30}, Case{0.8f, 50},
                          Case{1.0f, 50}, Case{7.0f, 50}}) {
        EXPECT_NEAR(YawOf(clip->SampleCurve(0, c.time).rotation), c.yaw, 1e-3f) << "at " << c.time;
    }
}

TEST_F(AnimationClipTest, KeysStaySortedAndAKeyAtTheSameTimeReplacesTheOldOne) {
    AnimationClip* clip = AnimationClip::Create("Edit", 1.0f, false);
    // Added out of order on purpose. The second key at 0.5 s must take the place of the first, so
    // three keys remain and the yaw there is 30, not 20.
    clip->AddEulerKey("Leg", 1.0f, {0, 90, 0});
    clip->AddEulerKey("Leg", 0.0f, {0, 0, 0});
    clip->AddEulerKey("Leg", 0.5f, {0, 20, 0});
    clip->AddEulerKey("Leg", 0.5f, {0, 30, 0});

    ASSERT_EQ(clip->curves().size(), 1u);
    const auto& keys = clip->curves()[0].rotations;
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].time, 0.0f);
    EXPECT_EQ(keys[1].time, 0.5f);
    EXPECT_EQ(keys[2].time, 1.0f);
    EXPECT_NEAR(YawOf(clip->SampleCurve(0, 0.5f).rotation), 30.0f, 1e-3f);
}

TEST_F(AnimationClipTest, ACurveWithoutKeysOfAKindLeavesThatPartAtRest) {
    AnimationClip* clip = AnimationClip::Create("Bob", 1.0f, true);
    clip->AddOffsetKey("Pelvis", 0.0f, {0, 0.1f, 0});
    clip->AddRotationKey("Head", 0.0f, Yaw(45));

    // Sample writes one pose per curve, in curve order, so the array has as many entries as the
    // clip has curves.
    std::array<BonePose, 2> poses;
    clip->Sample(0.3f, poses);
    EXPECT_EQ(clip->FindCurve("Pelvis"), 0);
    EXPECT_EQ(clip->FindCurve("Head"), 1);
    EXPECT_EQ(clip->FindCurve("Tail"), -1);
    // Nothing is interpolated for a missing kind of key, so the rest value can be compared
    // exactly.
    EXPECT_EQ(poses[0].rotation, engine::math::Identity());
    testing_support::ExpectNear(poses[0].offset, {0, 0.1f, 0});
    EXPECT_NEAR(YawOf(poses[1].rotation), 45.0f, 1e-3f);
    EXPECT_EQ(poses[1].offset, Vec3(0));
}

TEST_F(AnimationClipTest, AClipOfNoLengthSamplesItsFirstKey) {
    AnimationClip* clip = AnimationClip::Create("Still", 0.0f, true);
    clip->AddRotationKey("Arm", 0.0f, Yaw(15));
    clip->AddRotationKey("Arm", 1.0f, Yaw(60));
    // With no length there is nothing to wrap the time into, so the key at 1 s is never reached
    // even though the clip loops.
    EXPECT_NEAR(YawOf(clip->SampleCurve(0, 0.7f).rotation), 15.0f, 1e-3f);
}

TEST_F(AnimationClipTest, LiveClipsAreFoundByNameUntilTheyGo) {
    const auto before = AnimationClip::registryGeneration();
    AnimationClip* first = AnimationClip::Create("Wave", 1.0f, true);
    AnimationClip* second = AnimationClip::Create("Wave", 2.0f, true);
    EXPECT_NE(AnimationClip::registryGeneration(), before);
    EXPECT_EQ(AnimationClip::Find("Wave"), first);
    EXPECT_EQ(AnimationClip::Find("Nod"), nullptr);

    engine::Destroy(first);
    EXPECT_EQ(AnimationClip::Find("Wave"), second) << "one marked for destruction is passed over";
    runtime.Frame(1.0f / 60.0f);
    // Read only after the frame that removes the first clip, so that the next change can come from
    // the second clip alone.
    const auto afterRemoval = AnimationClip::registryGeneration();
    second->DestroyImmediate();
    EXPECT_NE(AnimationClip::registryGeneration(), afterRemoval);
    EXPECT_EQ(AnimationClip::Find("Wave"), nullptr);
}

TEST_F(AnimationClipTest, EveryEditBumpsTheVersion) {
    AnimationClip* clip = AnimationClip::Create("Edit", 1.0f, true);
    std::vector<std::uint64_t> versions{clip->version()};
    clip->AddRotationKey("A", 0.0f, Yaw(1));
    versions.push_back(clip->version());
    clip->AddOffsetKey("A", 0.0f, {1, 0, 0});
    versions.push_back(clip->version());
    clip->SetLength(2.0f);
    versions.push_back(clip->version());
    clip->SetLoop(false);
    versions.push_back(clip->version());
    for (std::size_t i = 1; i < versions.size(); ++i) {
        EXPECT_GT(versions[i], versions[i - 1]) << "edit " << i;
    }
}

}  // namespace
