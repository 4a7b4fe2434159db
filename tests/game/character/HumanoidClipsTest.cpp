/*
 * Checks the humanoid animation clips in three ways: how they get registered, whether their curves
 * address real bones, and what pose a body takes when a clip has run for a chosen time. The pose
 * checks start a clip on a new body, advance the simulated clock and then read world positions and
 * axes from the bones, with +y up and +z ahead of the body. The final test goes through the
 * character controller instead, so the clip is reached by way of a state and its parameter.
 */
#include "game/character/HumanoidClips.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "game/character/HumanoidBody.h"
#include "game/character/HumanoidFigure.h"
#include "game/character/HumanoidSkeleton.h"
#include "support/CharacterAnimator.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

using engine::AnimationClip;
using engine::Transform;
using engine::Vec3;
using game::HumanoidBody;
using game::HumanoidBone;
namespace clips = game::humanoid_clips;

namespace {

class HumanoidClipsTest : public ::testing::Test {
protected:
    // A body playing one clip from its start, at the clip's own pace.
    HumanoidBody* Play(std::string_view clip) {
        // The clips have to be registered before the lookup below, which finds them by name.
        game::EnsureHumanoidClips();
        auto* controller = engine::DataAssets::Create<engine::AnimatorController>();
        const AnimationClip* found = AnimationClip::Find(clip);
        // A clip that isn't found still gets a state, one second long, so a wrong name shows up as
        // a failed pose check and not as a null dereference here.
        controller->AddState("Only", found ? found->length() : 1.0f, true, "", std::string(clip));
        engine::GameObject* object = engine::GameObject::Create(std::string(clip));
        object->AddComponent<engine::Animator>()->SetController(controller);
        return object->AddComponent<HumanoidBody>();
    }

    // GoogleTest builds a new fixture for each test, so tests don't share a context, but the cases
    // looped over inside one test do.
    testing_support::TestContext context;
};

TEST_F(HumanoidClipsTest, EachClipIsMadeOnceWithItsLoopFlag) {
    // Names outside this set are expected to loop: nine one-shots out of sixteen clips leave seven
    // loops. A new clip that plays once belongs here, and the count below has to grow with any
    // addition.
    const std::set<std::string_view> oneShots{
        clips::kPunchLeft, clips::kPunchRight, clips::kBite,         clips::kDead,   clips::kKick,
        clips::kSwing,     clips::kHappy,      clips::kDisappointed, clips::kJumping};
    game::EnsureHumanoidClips();
    std::vector<const AnimationClip*> made;
    for (std::string_view name : game::HumanoidClipNames()) {
        const AnimationClip* clip = AnimationClip::Find(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_EQ(clip->loop(), !oneShots.contains(name)) << name;
        EXPECT_GT(clip->length(), 0.0f) << name;
        made.push_back(clip);
    }
    // Guards the loop above, which would pass without checking anything if the name list were
    // empty.
    EXPECT_EQ(made.size(), 16u);

    const auto generation = AnimationClip::registryGeneration();
    game::EnsureHumanoidClips();
    EXPECT_EQ(AnimationClip::registryGeneration(), generation) << "nothing made twice";
}

TEST_F(HumanoidClipsTest, AClipOfTheSameNameMadeEarlierIsKept) {
    // Registered first and left without curves, so the same pointer and a still empty curve list
    // together show that the later call neither replaced nor filled it.
    AnimationClip* own = AnimationClip::Create(std::string(clips::kWave), 3.0f, true);
    game::EnsureHumanoidClips();
    EXPECT_EQ(AnimationClip::Find(clips::kWave), own);
    EXPECT_TRUE(own->curves().empty());
}

TEST_F(HumanoidClipsTest, EveryCurveNamesABoneOfTheSkeleton) {
    std::set<std::string_view> bones;
    // The casts rely on the bone enum running without gaps from 0 to the bone count minus one.
    for (int i = 0; i < static_cast<int>(game::kHumanoidBoneCount); ++i) {
        bones.insert(game::BoneName(static_cast<HumanoidBone>(i)));
    }
    game::EnsureHumanoidClips();
    for (std::string_view name : game::HumanoidClipNames()) {
        const AnimationClip* clip = AnimationClip::Find(name);
        ASSERT_NE(clip, nullptr);
        EXPECT_GE(clip->curves().size(), 4u) << name;
        for (const engine::BoneCurve& curve : clip->curves()) {
            EXPECT_TRUE(bones.contains(curve.bone)) << name << ": " << curve.bone;
        }
    }
}

// World placement of a piece of the body's figure by its bone and name.
Vec3 PartAt(const HumanoidBody& body, HumanoidBone bone, std::string_view part) {
    for (const game::HumanoidPiece& piece : game::FigurePieces(body.look())) {
        if (piece.bone == bone && piece.name == part) {
            // The piece's position is relative to its bone, so the result follows the current
            // pose.
            return body.bone(bone)->TransformPoint(piece.position);
        }
    }
    // So far below and behind the body that a part that isn't found fails a check for minimum
    // height or reach.
    return Vec3(-1000.0f);
}

TEST_F(HumanoidClipsTest, PosesShowWhatTheirNamesSay) {
    // `seconds` is the time simulated from the clip's start, and `what` completes a sentence begun
    // by the clip name in the failure message.
    struct Case {
        std::string_view clip;
        float seconds;
        const char* what;
        std::function<bool(const HumanoidBody&)> holds;
    };
    using B = HumanoidBone;
    // The cases below capture this by reference, so it must be declared before them and outlive
    // them.
    auto y = [](const HumanoidBody& b, B bone) { return b.bone(bone)->position().y; };
    const std::vector<Case> cases{
        {clips::kIdle, 0.7f, "stands with the soles on the ground",
         [&](const HumanoidBody& b) {
             // The shoe's centre may lie between 0.015 and 0.055 above the ground at y = 0.
             return std::abs(PartAt(b, B::LeftFoot, "Left Shoe").y - 0.035f) < 0.02f;
         }},
        {clips::kWalk, 0.25f, "has the left foot ahead a quarter into the stride",
         [](const HumanoidBody& b) {
             return b.bone(B::LeftFoot)->position().z > b.bone(B::RightFoot)->position().z + 0.3f;
         }},
        {clips::kWalk, 0.75f, "and the right foot ahead three quarters in",
         [](const HumanoidBody& b) {
             return b.bone(B::RightFoot)->position().z > b.bone(B::LeftFoot)->position().z + 0.3f;
         }},
        {clips::kRun, 0.3f, "leans forward",
         [](const HumanoidBody& b) { return b.bone(B::Spine)->up().z > 0.2f; }},
        {clips::kDance, 0.3f, "raises both hands above the head",
         [&](const HumanoidBody& b) {
             return PartAt(b, B::LeftLowerArm, "Left Hand").y > y(b, B::Head) &&
                    PartAt(b, B::RightLowerArm, "Right Hand").y > y(b, B::Head);
         }},
        {clips::kWave, 0.3f, "waves with the right hand up high",
         [&](const HumanoidBody& b) {
             return PartAt(b, B::RightLowerArm, "Right Hand").y > y(b, B::Head) &&
                    PartAt(b, B::LeftLowerArm, "Left Hand").y < y(b, B::Pelvis);
         }},
        {clips::kTexting, 1.0f, "looks down at the hands held in front",
         [&](const HumanoidBody& b) {
             const Vec3 hand = PartAt(b, B::LeftLowerArm, "Left Hand");
             // A forward y below -0.3 means the head is pitched down by more than about 17
             // degrees.
             return b.bone(B::Head)->forward().y < -0.3f && hand.z > 0.2f &&
                    std::abs(hand.x) < 0.2f;
         }},
        {clips::kPunchLeft, 0.25f, "throws the left fist ahead of the right",
         [&](const HumanoidBody& b) {
             // The two bounds keep the fists more than 0.1 apart in depth, so pushing both hands
             // out together doesn't pass.
             return PartAt(b, B::LeftLowerArm, "Left Hand").z > 0.5f &&
                    PartAt(b, B::RightLowerArm, "Right Hand").z < 0.4f;
         }},
        {clips::kPunchRight, 0.25f, "throws the right fist ahead of the left",
         [&](const HumanoidBody& b) {
             return PartAt(b, B::RightLowerArm, "Right Hand").z > 0.5f &&
                    PartAt(b, B::LeftLowerArm, "Left Hand").z < 0.4f;
         }},
        {clips::kKick, 0.3f, "kicks the right foot up and ahead",
         [](const HumanoidBody& b) {
             const Vec3 foot = b.bone(B::RightFoot)->position();
             return foot.z > 0.5f && foot.y > 0.5f && b.bone(B::LeftFoot)->position().y < 0.1f;
         }},
        {clips::kBite, 0.38f, "lunges head first",
         [](const HumanoidBody& b) { return b.bone(B::Head)->position().z > 0.3f; }},
        {clips::kHappy, 0.45f, "jumps with both arms up",
         [&](const HumanoidBody& b) {
             return y(b, B::Pelvis) > 1.1f &&
                    PartAt(b, B::LeftLowerArm, "Left Hand").y > y(b, B::Head) &&
                    PartAt(b, B::RightLowerArm, "Right Hand").y > y(b, B::Head);
         }},
        {clips::kDisappointed, 1.5f, "ends with the head hanging",
         [](const HumanoidBody& b) { return b.bone(B::Head)->forward().y < -0.5f; }},
        {clips::kJumping, 0.15f, "crouches before the jump",
         [&](const HumanoidBody& b) { return y(b, B::Pelvis) < 0.88f; }},
        {clips::kFalling, 0.4f, "flails with the arms up",
         [&](const HumanoidBody& b) {
             // Measured from the spine and not the ground, so the height of the body doesn't
             // matter.
             return PartAt(b, B::LeftLowerArm, "Left Hand").y > y(b, B::Spine) + 0.3f;
         }},
        {clips::kSwing, 0.3f, "winds the chest up to the right",
         [](const HumanoidBody& b) { return b.bone(B::Spine)->forward().x > 0.4f; }},
        {clips::kDead, 2.0f, "ends lying on the back",
         [&](const HumanoidBody& b) {
             // The low pelvis and head show the body is down. The spine's up axis points backward,
             // within about 26 degrees of level, where a fall onto the face would point it
             // forward.
             return y(b, B::Pelvis) < 0.25f && y(b, B::Head) < 0.35f &&
                    b.bone(B::Spine)->up().z < -0.9f;
         }},
    };
    for (const Case& c : cases) {
        HumanoidBody* body = Play(c.clip);
        context.Simulate(c.seconds);
        EXPECT_TRUE(c.holds(*body)) << c.clip << " " << c.what;
        // Removes this case's body before the next is made, so `body` must not be used after this.
        context.runtime().ActiveScene().Clear();
    }
}

TEST_F(HumanoidClipsTest, ABodyRunningOnTheCharacterControllerMovesItsBonesOverTime) {
    engine::GameObject* object = engine::GameObject::Create("Runner");
    auto* animator = object->AddComponent<engine::Animator>();
    animator->SetController(testing_support::MakeCharacterAnimatorController());
    auto* body = object->AddComponent<HumanoidBody>();
    animator->SetBool("isRunning", true);
    context.Simulate(0.5f);
    // Stops here unless the run state has been reached, since the rotations compared below are
    // meant to differ through the run clip's own motion.
    ASSERT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Run"));

    std::array<engine::Quat, game::kHumanoidBoneCount> before;
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Local rotations, so a bone that is merely carried along by its turning parent doesn't
        // count as moved.
        before[i] = body->bone(static_cast<HumanoidBone>(i))->localRotation();
    }
    context.Simulate(0.2f);
    int moved = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const engine::Quat now = body->bone(static_cast<HumanoidBone>(i))->localRotation();
        // The dot product of two unit quaternions is the cosine of half the angle between them, so
        // 0.9999 counts turns above roughly 1.6 degrees. The absolute value is needed because q
        // and -q are the same rotation.
        moved += std::abs(glm::dot(now, before[i])) < 0.9999f ? 1 : 0;
    }
    EXPECT_GE(moved, 9) << "legs, arms, spine and head all swing";
}

}  // namespace
