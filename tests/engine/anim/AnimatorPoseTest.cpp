/*
 * Checks how an Animator moves the bones below its object from the clips its controller's states
 * name. Each test builds a small body, attaches an Animator with a controller, steps the runtime
 * in fixed frames and compares local bone poses with rest pose times clip pose. Clips are looked
 * up by name, bones are bound by name and cached, and a bone's rest pose is the one it had when
 * first bound, so rest poses are read before the first step. The tests also cover fades, clips and
 * bones that come or go during play, and allocations.
 */
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/BonePoser.h"
#include "engine/core/DataAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/math/Math.h"
#include "support/AllocationCounter.h"
#include "support/Expect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using engine::AnimationClip;
using engine::Animator;
using engine::AnimatorCondition;
using engine::AnimatorController;
using engine::GameObject;
using engine::Quat;
using engine::Transform;
using engine::Vec3;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Clips pitch about the right axis while rest poses roll about the forward axis. The two do not
// commute, so multiplying rest and clip in the wrong order gives a different result and fails the
// test.
Quat Pitch(float degrees) {
    return engine::math::AngleAxis(degrees, engine::math::kRight);
}

// Degrees between two rotations (atan2 keeps small angles exact where acos would not).
float AngleBetween(const Quat& a, const Quat& b) {
    // The turn that leads from a to b. Its vector part has the length of the sine of half the
    // angle and w is the cosine, hence the factor 2 below. A quaternion and its negative are the
    // same rotation, so abs(w) picks the shorter way and the result lies between 0 and 180
    // degrees.
    const Quat delta = glm::inverse(glm::normalize(a)) * glm::normalize(b);
    const float sine = glm::length(Vec3(delta.x, delta.y, delta.z));
    return 2.0f * std::atan2(sine, std::abs(delta.w)) * engine::math::kRad2Deg;
}

class AnimatorPoseTest : public ::testing::Test {
protected:
    // Frames have a fixed length, so 60 of them make one second and the expected poses can be
    // worked out from the frame count.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            runtime.Frame(kFrame);
        }
    }

    // A one-shot clip that pitches `bone` from 0 to 90 degrees over its second.
    static AnimationClip* PitchClip(const std::string& name, const std::string& bone) {
        AnimationClip* clip = AnimationClip::Create(name, 1.0f, false);
        clip->AddRotationKey(bone, 0.0f, Pitch(0));
        clip->AddRotationKey(bone, 1.0f, Pitch(90));
        return clip;
    }

    // A clip that holds `bone` at one pitch.
    static AnimationClip* HoldClip(const std::string& name, const std::string& bone, float pitch) {
        AnimationClip* clip = AnimationClip::Create(name, 1.0f, true);
        // A single key holds at every time, so tests that use this clip do not depend on how far
        // it has played.
        clip->AddRotationKey(bone, 0.0f, Pitch(pitch));
        return clip;
    }

    // A body with Hips > Leg > Knee and a sibling Arm, each with its own rest pose.
    GameObject* Body() {
        GameObject* body = GameObject::Create("Body");
        Transform* hips = Bone("Hips", body->transform(), {0, 1, 0}, 0);
        Transform* leg = Bone("Leg", hips, {0.1f, -0.1f, 0}, 10);
        Bone("Knee", leg, {0, -0.4f, 0}, 20);
        Bone("Arm", body->transform(), {0.2f, 1.4f, 0}, 30);
        return body;
    }

    // The pose set here becomes the bone's rest pose once an Animator binds it, and the expected
    // rotations in the tests start from this roll.
    static Transform* Bone(const char* name, Transform* parent, Vec3 position, float roll) {
        Transform* bone = GameObject::Create(name, parent)->transform();
        bone->SetLocalPosition(position);
        bone->SetLocalRotation(engine::math::AngleAxis(roll, engine::math::kForward));
        return bone;
    }

    static Transform* Find(GameObject* body, const char* path) {
        return body->transform()->Find(path);
    }

    static AnimatorController* OneState(const std::string& motion, float length = 1.0f) {
        auto* controller = engine::DataAssets::Create<AnimatorController>();
        // The empty fourth argument names no rate parameter, so the state plays at normal speed.
        controller->AddState("Only", length, true, "", motion);
        return controller;
    }

    static Animator* Animate(GameObject* body, AnimatorController* controller) {
        auto* animator = body->AddComponent<Animator>();
        animator->SetController(controller);
        return animator;
    }

    // Declared before the runtime, so it is made first and destroyed last, and what the runtime
    // logs on its way down is still captured.
    engine::LogCapture log;
    engine::Runtime runtime;
};

TEST_F(AnimatorPoseTest, PosesBonesFoundByNameRelativeToTheirRestPoses) {
    AnimationClip* clip = PitchClip("Kick", "Knee");
    clip->AddOffsetKey("Hips", 0.0f, {0, 0, 0});
    clip->AddOffsetKey("Hips", 1.0f, {0, -0.5f, 0});
    GameObject* body = Body();
    Transform* knee = Find(body, "Hips/Leg/Knee");
    Transform* hips = Find(body, "Hips");
    const Quat kneeRest = knee->localRotation();
    const Quat hipsRest = hips->localRotation();
    Animate(body, OneState("Kick"));

    Step(30);
    // Half a second: the knee is pitched by 45 degrees, and the hips have sunk by 0.25 from their
    // rest height of 1.
    const float time = 30 * kFrame;
    EXPECT_LT(AngleBetween(knee->localRotation(), kneeRest * Pitch(90 * time)), 0.01f);
    EXPECT_EQ(knee->localPosition(), Vec3(0, -0.4f, 0)) << "no offset keys: at rest";
    testing_support::ExpectNear(hips->localPosition(), Vec3(0, 1 - 0.5f * time, 0));
    EXPECT_LT(AngleBetween(hips->localRotation(), hipsRest), 1e-3f) << "no turn keys: at rest";
    EXPECT_LT(AngleBetween(Find(body, "Arm")->localRotation(),
                           engine::math::AngleAxis(30, engine::math::kForward)),
              1e-3f)
        << "a bone no clip names is not touched";
}

TEST_F(AnimatorPoseTest, TheFirstBoneOfANameDepthFirstIsTheOnePosed) {
    HoldClip("Bent", "Knee", 45);
    GameObject* body = Body();
    // Later in depth-first order than Hips/Leg/Knee.
    Transform* second = Bone("Knee", Find(body, "Arm"), {0, 0, 0}, 0);
    Animate(body, OneState("Bent"));
    Step();
    EXPECT_LT(AngleBetween(Find(body, "Hips/Leg/Knee")->localRotation(),
                           engine::math::AngleAxis(20, engine::math::kForward) * Pitch(45)),
              0.01f);
    // Compared exactly, because a bone that is not bound must not be written at all.
    EXPECT_EQ(second->localRotation(), engine::math::Identity());
}

TEST_F(AnimatorPoseTest, TheStateRatePacesTheClip) {
    AnimationClip* clip = AnimationClip::Create("Stride", 1.0f, true);
    // The keys are uneven on purpose, so that a pose taken at the wrong time is unlikely to match
    // by symmetry.
    clip->AddRotationKey("Knee", 0.0f, Pitch(0));
    clip->AddRotationKey("Knee", 0.3f, Pitch(70));
    clip->AddRotationKey("Knee", 0.6f, Pitch(10));
    auto* controller = engine::DataAssets::Create<AnimatorController>();
    controller->AddFloat("RunMultiplier", 1.0f);
    controller->AddState("Run", 1.0f, true, "RunMultiplier", "Stride");

    GameObject* fast = Body();
    GameObject* slow = Body();
    // Both animators share the controller, but parameter values belong to each animator: setting
    // one to 2 leaves the other at the default of 1.
    Animate(fast, controller)->SetFloat("RunMultiplier", 2.0f);
    Animate(slow, controller);
    std::vector<Quat> fastKnee;
    std::vector<Quat> slowKnee;
    for (int frame = 0; frame < 60; ++frame) {
        Step();
        fastKnee.push_back(Find(fast, "Hips/Leg/Knee")->localRotation());
        slowKnee.push_back(Find(slow, "Hips/Leg/Knee")->localRotation());
    }
    for (std::size_t frames : {5u, 13u, 22u, 30u}) {
        // Index n - 1 holds the pose after n frames. For 5 frames this compares fastKnee[4] with
        // slowKnee[9], and for 30 it uses the last of the 60 recorded slow poses.
        EXPECT_LT(AngleBetween(fastKnee[frames - 1], slowKnee[2 * frames - 1]), 0.01f)
            << "the pose after " << frames << " frames at twice the rate is the pose after "
            << 2 * frames << " at the normal rate";
    }
    // Shows that the rate has an effect. After 13 frames the fast clip is at 0.43 s, past its peak
    // and back to about 43 degrees, while the slow one is at 0.22 s and about 51 degrees.
    EXPECT_GT(AngleBetween(fastKnee[12], slowKnee[12]), 1.0f);
}

TEST_F(AnimatorPoseTest, TheClipIsSampledAtNormalizedTimeTimesItsOwnLength) {
    PitchClip("Slow", "Knee");
    GameObject* body = Body();
    // A state of 2 s plays the 1 s clip at half speed.
    Animate(body, OneState("Slow", 2.0f));
    // One second is half of the 2 s state, so the normalized time is 0.5. Times the clip's own
    // length of 1 s that samples it at 0.5 s, where the pitch is 45 degrees.
    Step(60);
    EXPECT_LT(AngleBetween(Find(body, "Hips/Leg/Knee")->localRotation(),
                           engine::math::AngleAxis(20, engine::math::kForward) * Pitch(45)),
              0.05f);
}

TEST_F(AnimatorPoseTest, AChangeOfStateCrossFadesFromThePoseOfThatMoment) {
    HoldClip("Straight", "Knee", 0);
    HoldClip("Bent", "Knee", 90);
    auto* controller = engine::DataAssets::Create<AnimatorController>();
    controller->AddBool("bend");
    controller->AddState("Stand", 1.0f, true, "", "Straight");
    controller->AddState("Crouch", 1.0f, true, "", "Bent");
    controller->AddTransition("Stand", "Crouch", {AnimatorCondition::If("bend")});
    GameObject* body = Body();
    Transform* knee = Find(body, "Hips/Leg/Knee");
    const Quat rest = knee->localRotation();
    Animator* animator = Animate(body, controller);
    Step(5);
    ASSERT_LT(AngleBetween(knee->localRotation(), rest), 1e-3f);

    animator->SetBool("bend", true);
    std::vector<float> angles;
    // Taken from the poser's own constant, so the test follows if the fade is made longer or
    // shorter.
    const int fadeFrames =
        static_cast<int>(std::lround(engine::BonePoser::kCrossFadeSeconds / kFrame));
    // Two frames more than the fade, so that the last angle is measured after it has ended.
    for (int frame = 0; frame < fadeFrames + 2; ++frame) {
        Step();
        angles.push_back(AngleBetween(knee->localRotation(), rest));
    }
    EXPECT_GT(angles.front(), 0.5f) << "the fade starts at once";
    EXPECT_LT(angles.front(), 20.0f) << "but does not snap";
    for (std::size_t i = 1; i < angles.size(); ++i) {
        // The knee must never swing back during the fade; the small allowance is for rounding.
        EXPECT_GE(angles[i], angles[i - 1] - 1e-3f) << "frame " << i;
    }
    // Entry i is the pose after i + 1 frames, hence the - 1 for the middle of the fade.
    EXPECT_NEAR(angles[static_cast<std::size_t>(fadeFrames / 2) - 1], 45.0f, 8.0f)
        << "halfway through the fade, halfway there";
    EXPECT_NEAR(angles.back(), 90.0f, 1e-2f) << "the new pose once the fade is over";
}

TEST_F(AnimatorPoseTest, ADisabledAnimatorLeavesTheBonesToOthersAndFadesBackWhenEnabled) {
    HoldClip("Bent", "Knee", 90);
    GameObject* body = Body();
    Transform* knee = Find(body, "Hips/Leg/Knee");
    const Quat rest = knee->localRotation();
    Animator* animator = Animate(body, OneState("Bent"));
    Step(3);
    animator->SetEnabled(false);
    // As the ragdoll's physics would.
    knee->SetLocalRotation(Pitch(-30));
    // The clip has no offset keys, yet the position is changed too, to check at the end that the
    // Animator brings it back to rest.
    knee->SetLocalPosition({0, -1, 0});
    Step(20);
    EXPECT_LT(AngleBetween(knee->localRotation(), Pitch(-30)), 1e-3f);
    EXPECT_EQ(knee->localPosition(), Vec3(0, -1, 0));

    animator->SetEnabled(true);
    Step();
    const float fromPhysics = AngleBetween(knee->localRotation(), Pitch(-30));
    EXPECT_GT(fromPhysics, 0.5f);
    // One frame after enabling, the knee has left the pose it was given but has covered less than
    // half of the way to the clip's pose, so it fades instead of snapping.
    EXPECT_LT(fromPhysics, AngleBetween(Pitch(-30), rest * Pitch(90)) * 0.5f);
    Step(30);
    EXPECT_LT(AngleBetween(knee->localRotation(), rest * Pitch(90)), 0.01f);
    testing_support::ExpectNear(knee->localPosition(), {0, -0.4f, 0});
}

TEST_F(AnimatorPoseTest, MissingClipsAndBonesAreSkippedSilently) {
    AnimationClip* clip = HoldClip("Partial", "Knee", 40);
    // The body has no Tail. That curve must be skipped without stopping the Knee curve of the same
    // clip.
    clip->AddRotationKey("Tail", 0.0f, Pitch(10));
    auto* controller = engine::DataAssets::Create<AnimatorController>();
    controller->AddBool("next");
    controller->AddState("Nothing", 1.0f, true, "", "No Such Clip");
    controller->AddState("Empty", 1.0f, true);
    controller->AddState("Partial", 1.0f, true, "", "Partial");
    controller->AddTransition("Nothing", "Empty", {AnimatorCondition::If("next")});
    // Both transitions test the same bool, which stays true once set, so setting it once carries
    // the controller from Nothing through Empty to Partial.
    controller->AddTransition("Empty", "Partial", {AnimatorCondition::If("next")});
    GameObject* body = Body();
    Transform* knee = Find(body, "Hips/Leg/Knee");
    const Quat rest = knee->localRotation();
    Animator* animator = Animate(body, controller);

    Step(5);
    EXPECT_EQ(knee->localRotation(), rest);
    animator->SetBool("next", true);
    Step();
    EXPECT_EQ(knee->localRotation(), rest) << "a state without a motion poses nothing";
    Step(30);
    EXPECT_LT(AngleBetween(knee->localRotation(), rest * Pitch(40)), 0.01f);
    // The message is only built when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
}

TEST_F(AnimatorPoseTest, AMotionWhoseClipComesLaterPlaysOnceItExists) {
    GameObject* body = Body();
    Transform* knee = Find(body, "Hips/Leg/Knee");
    const Quat rest = knee->localRotation();
    Animate(body, OneState("Late"));
    Step(3);
    EXPECT_EQ(knee->localRotation(), rest);

    HoldClip("Late", "Knee", 60);
    // A single frame is enough: the missing clip is looked up again, and its arrival does not
    // start a fade.
    Step();
    EXPECT_LT(AngleBetween(knee->localRotation(), rest * Pitch(60)), 0.01f);
}

TEST_F(AnimatorPoseTest, ADestroyedBoneIsReplacedByTheNextOfItsName) {
    HoldClip("Bent", "Knee", 90);
    GameObject* body = Body();
    Animate(body, OneState("Bent"));
    Step(3);
    engine::Destroy(Find(body, "Hips/Leg/Knee")->gameObject());
    // Its roll of -15 differs from the old knee's 20, so using the old rest pose for the new bone
    // would show. It sits under the Arm, where only a fresh search of the body finds it.
    Transform* replacement = Bone("Knee", Find(body, "Arm"), {0, -0.3f, 0}, -15);
    Step(2);
    // The old knee is really gone by now, not just marked for destruction.
    EXPECT_EQ(Find(body, "Hips/Leg")->childCount(), 0);
    EXPECT_LT(AngleBetween(replacement->localRotation(),
                           engine::math::AngleAxis(-15, engine::math::kForward) * Pitch(90)),
              0.01f)
        << "bound with its own rest pose";
}

TEST_F(AnimatorPoseTest, BonesKeepTheirFirstRestPoseThroughControllerChangesAndClipEdits) {
    AnimationClip* bent = HoldClip("Bent", "Knee", 50);
    HoldClip("Other", "Knee", -20);
    GameObject* body = Body();
    Transform* knee = Find(body, "Hips/Leg/Knee");
    const Quat rest = knee->localRotation();
    Animator* animator = Animate(body, OneState("Bent"));
    Step(3);
    animator->SetController(OneState("Other"));
    Step(3);
    // If the rest pose were taken again from the posed knee, the pitches would add up to 50 - 20 =
    // 30 degrees instead of -20.
    EXPECT_LT(AngleBetween(knee->localRotation(), rest * Pitch(-20)), 0.01f);
    animator->SetController(OneState("Bent"));
    // Edits a clip that is already in use, by adding a curve for a bone it did not move before.
    // The check on the Leg at the end depends on this key.
    bent->AddRotationKey("Leg", 0.0f, Pitch(5));
    Step(3);
    EXPECT_LT(AngleBetween(knee->localRotation(), rest * Pitch(50)), 0.01f);
    // The controller names the clip before it exists; the next line creates it before any frame
    // runs.
    animator->SetController(OneState("Elsewhere"));
    HoldClip("Elsewhere", "Arm", 10);
    Step(20);
    EXPECT_LT(AngleBetween(knee->localRotation(), rest), 0.01f)
        << "a bone no clip moves any more goes back to rest";
    animator->SetController(OneState("Bent"));
    Step(20);
    EXPECT_LT(AngleBetween(knee->localRotation(), rest * Pitch(50)), 0.01f);
    EXPECT_LT(AngleBetween(Find(body, "Hips/Leg")->localRotation(),
                           engine::math::AngleAxis(10, engine::math::kForward) * Pitch(5)),
              0.01f)
        << "a curve added to a playing clip binds its bone";
}

TEST_F(AnimatorPoseTest, ADestroyedClipStopsPosingAndLeavesTheLastPose) {
    AnimationClip* clip = HoldClip("Gone", "Knee", 30);
    GameObject* body = Body();
    Transform* knee = Find(body, "Hips/Leg/Knee");
    Animate(body, OneState("Gone"));
    Step(2);
    const Quat posed = knee->localRotation();
    clip->DestroyImmediate();
    // Stands in for another writer. An Animator still posing from the destroyed clip would
    // overwrite this within the next frames.
    knee->SetLocalRotation(Pitch(7));
    Step(3);
    EXPECT_LT(AngleBetween(knee->localRotation(), Pitch(7)), 1e-3f);
    // Makes sure the check above means something: the clip's pose and the one set by hand are
    // clearly apart.
    EXPECT_GT(AngleBetween(posed, Pitch(7)), 1.0f);
}

TEST_F(AnimatorPoseTest, RebindFindsBonesAddedAfterTheFirstPose) {
    HoldClip("Bent", "Elbow", 35);
    GameObject* body = Body();
    Animator* animator = Animate(body, OneState("Bent"));
    Step(2);
    Transform* elbow = Bone("Elbow", Find(body, "Arm"), {0.3f, 0, 0}, 0);
    Step(2);
    // The name was searched for and not found before the elbow existed, and that result is kept.
    // Adding a bone does not start a new search; Rebind does.
    EXPECT_EQ(elbow->localRotation(), engine::math::Identity()) << "bindings are cached";
    animator->Rebind();
    Step();
    EXPECT_LT(AngleBetween(elbow->localRotation(), Pitch(35)), 0.01f);
}

TEST_F(AnimatorPoseTest, PosingABoundCrowdAllocatesNothing) {
    AnimationClip* clip = AnimationClip::Create("Cycle", 1.0f, true);
    for (const char* bone : {"Hips", "Leg", "Knee", "Arm"}) {
        clip->AddRotationKey(bone, 0.0f, Pitch(0));
        clip->AddRotationKey(bone, 0.5f, Pitch(40));
        clip->AddOffsetKey(bone, 0.25f, {0, 0.1f, 0});
    }
    auto* controller = engine::DataAssets::Create<AnimatorController>();
    controller->AddBool("go");
    controller->AddState("A", 0.4f, true, "", "Cycle");
    controller->AddState("B", 0.4f, true, "", "Cycle");
    // Both transitions ask for the same bool, so while it is set the animators can go from A to B
    // and back, and the counted frames include state changes as well as plain playing.
    controller->AddTransition("A", "B", {AnimatorCondition::If("go")});
    controller->AddTransition("B", "A", {AnimatorCondition::If("go")});
    std::vector<Animator*> animators;
    for (int i = 0; i < 20; ++i) {
        animators.push_back(Animate(Body(), controller));
    }
    // Lets binding and other first-time work allocate before counting starts.
    Step(2);
    testing_support::AllocationCounter allocations;
    for (int frame = 0; frame < 30; ++frame) {
        if (frame % 10 == 0) {
            for (Animator* animator : animators) {
                // Sets the bool at frames 0 and 20 and clears it at frame 10.
                animator->SetBool("go", frame % 20 == 0);
            }
        }
        Step();
    }
    EXPECT_EQ(allocations.count(), 0u);
}

}  // namespace
