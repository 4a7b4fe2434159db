#include "game/character/ClipShaper.h"

#include "engine/anim/AnimationClip.h"
#include "game/character/HumanoidSkeleton.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

using engine::AnimationClip;
using engine::Quat;
using game::ClipShaper;
using game::HumanoidBone;

namespace {

// A turn that differs at every phase of the pass, so that a key taken at the wrong phase shows.
Quat Lift(float phase) {
    return ClipShaper::Euler(-80.0f * phase, 10.0f * phase, 30.0f * phase);
}

// 1 for the same rotation (either sign of the quaternion), less the further apart.
float Alike(const Quat& a, const Quat& b) {
    return std::abs(glm::dot(a, b));
}

TEST(ClipShaper, TheRightSideOfTurnBothMirrorsTheLeftALagLater) {
    testing_support::TestContext context;
    struct Case {
        const char* name;
        bool loop;
        float lag;
        // Each right key's phase and the phase of the left key it mirrors.
        std::vector<std::pair<float, float>> mirrors;
    };
    const Case cases[] = {
        {"one-shot: both sides end in the end pose",
         false,
         0.0f,
         {{0.0f, 0.0f}, {0.25f, 0.25f}, {0.5f, 0.5f}, {0.75f, 0.75f}, {1.0f, 1.0f}}},
        {"looping, half a pass behind: the second half wraps to the start",
         true,
         0.5f,
         {{0.0f, 0.5f}, {0.25f, 0.75f}, {0.5f, 0.0f}, {0.75f, 0.25f}}},
    };
    for (const Case& c : cases) {
        AnimationClip* clip = AnimationClip::Create(c.name, 2.0f, c.loop);
        ClipShaper shaper(*clip);
        shaper.TurnBoth(HumanoidBone::LeftUpperLeg, HumanoidBone::RightUpperLeg, 4, c.lag, Lift);
        const int left = clip->FindCurve("LeftUpperLeg");
        const int right = clip->FindCurve("RightUpperLeg");
        ASSERT_GE(left, 0);
        ASSERT_GE(right, 0);
        ASSERT_EQ(clip->curves()[static_cast<std::size_t>(right)].rotations.size(),
                  c.mirrors.size())
            << c.name;
        for (const auto& [rightPhase, leftPhase] : c.mirrors) {
            const Quat rightTurn =
                clip->SampleCurve(static_cast<std::size_t>(right), rightPhase * clip->length())
                    .rotation;
            const Quat leftTurn =
                clip->SampleCurve(static_cast<std::size_t>(left), leftPhase * clip->length())
                    .rotation;
            EXPECT_NEAR(Alike(rightTurn, ClipShaper::Mirror(leftTurn)), 1.0f, 1e-5f)
                << c.name << ", right key at phase " << rightPhase;
        }
    }
}

}  // namespace
