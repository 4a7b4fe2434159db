/*
 * Plays seconds of game time with a walker on the humanoid template and checks three behaviours:
 * reaching a target, raising the thighs in turn, and being knocked over. Each case opens its own
 * context, loads the template, adds ground, sets the walker's options and runs a frame for
 * start-up. Only after that frame is the walker switched to ragdoll, by the test or by a falling
 * ball. Results are read from the rigidbodies, and a thigh being raised is recognised by its
 * constraints.
 */
#include "WalkerRigs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/GameComponents.h"
#include "game/ragdoll/RagdollAutopilot.h"
#include "game/ragdoll/RagdollCollisionHandler.h"
#include "game/ragdoll/RagdollWalker.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using engine::GameObject;
using engine::Rigidbody;
using engine::RigidbodyConstraints;
using engine::Vec3;
using game::RagdollWalker;
using walker_testing::Bone;
using walker_testing::Flat;
namespace math = engine::math;

// The walker on the humanoid ragdoll template, over seconds of play.
namespace {

class HumanoidWalkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::RegisterGameComponents();
        // The stepping routine draws its start delay and first thigh from the engine's Random: a
        // fixed seed keeps the outcome independent of the tests that ran before.
        engine::Random::InitState(1);
    }
};

// Passes when the pelvis comes within 0.5 of the target in 25 seconds of frames, while staying at
// its height, upright and not too fast on the way.
TEST_F(HumanoidWalkerTest, AWalkerReachesATargetPlacedToItsSide) {
    struct Case {
        const char* name;
        Vec3 target;
    };
    for (const Case& c : {Case{"right", {3, 0, 0.5f}}, Case{"left", {-2.5f, 0, 0}},
                          Case{"behind, to the right", {1.5f, 0, -2}}}) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so each case starts with a new context.
        testing_support::TestContext context;
        const engine::StageLoadResult stage = walker_testing::LoadHumanoidTemplate();
        ASSERT_TRUE(stage.ok()) << stage.Report();
        walker_testing::AddGround();
        RagdollWalker* walker = walker_testing::MakeHumanoidWalker(stage, {0, 0, 0}, 0);
        ASSERT_NE(walker, nullptr);
        walker->debugAutoWalking = true;
        walker->lerpSecondForMatchingPelvisToFoot = 0.05f;
        GameObject* target = GameObject::Create("Target");
        target->transform()->SetPosition(c.target);
        walker->gameObject()->AddComponent<game::RagdollAutopilot>()->target = target->transform();
        context.Step();
        walker->SetIsRagdoll(true);
        // Half a second to settle after the switch, before the height and posture checks start to
        // apply on every frame.
        context.Simulate(0.5f);

        Rigidbody* pelvis = walker->pelvis.get();
        Rigidbody* head = Bone(*walker, "Pelvis/Spine/Head");
        // Negative means not reached yet. Setting the time ends the loop, so a quick walker
        // doesn't run the full 1500 frames.
        float reachedAt = -1.0f;
        Vec3 lastSecond = pelvis->position();
        for (int frame = 1; frame <= 60 * 25 && reachedAt < 0.0f; ++frame) {
            context.Step();
            ASSERT_NEAR(pelvis->position().y, 1.0f, 0.05f) << "held at its height";
            ASSERT_GT(head->position().y, pelvis->position().y + 0.3f) << "upright";
            // Once per 60 frames the distance covered since the last sample is compared with 1.5,
            // then the sample moves on. A part second left at the end is not checked.
            if (frame % 60 == 0) {
                EXPECT_LT(Flat(pelvis->position(), lastSecond), 1.5f) << "a stumble, not a slide";
                lastSecond = pelvis->position();
            }
            // The distance has to leave out height: the pelvis is held near 1.0 while the targets
            // lie at 0, so a full distance could never drop below 0.5.
            if (Flat(pelvis->position(), c.target) < 0.5f) {
                reachedAt = engine::Time::time();
            }
        }
        EXPECT_GT(reachedAt, 0.0f) << "still " << Flat(pelvis->position(), c.target) << " m off";
    }
}

// How far a thigh is raised: its turn below the T-pose about its local x axis (negative: swung
// back).
float RaisedBy(const Rigidbody* hip) {
    // DeltaAngle turns the reported angle into a signed one before it is negated. An x of 330
    // becomes -30 and counts as raised by 30, while an x of 20 gives -20, swung back.
    return -math::DeltaAngle(0.0f, hip->transform()->localEulerAngles().x);
}

TEST_F(HumanoidWalkerTest, TheThighsRiseInTurnAtTheirSpeedAndNoFurtherThanTheirJoints) {
    // The template's hips allow 90 degrees; a lift lasts 0.3 s, 15 steps.
    const float limit = 90.0f;
    const float step = 0.02f;
    // The speeds cover both outcomes. In a 0.3 s lift, 120 degrees per second gives 36 degrees and
    // 250 gives 75, both short of the limit, while 500 would give 150 and has to stop at 90.
    for (const float speed : {120.0f, 250.0f, 500.0f}) {
        SCOPED_TRACE(testing::Message() << speed << " degrees per second");
        testing_support::TestContext context;
        const engine::StageLoadResult stage = walker_testing::LoadHumanoidTemplate();
        ASSERT_TRUE(stage.ok()) << stage.Report();
        walker_testing::AddGround();
        RagdollWalker* walker = walker_testing::MakeHumanoidWalker(stage, {0, 0, 0}, 0);
        walker->debugAutoWalking = true;
        walker->raisingAngularSpeed = speed;
        context.Step(1, step);
        walker->SetIsRagdoll(true);

        // Each lift: which thigh, and its raise at every step.
        struct Lift {
            bool left;
            std::vector<float> raises;
        };
        std::vector<Lift> lifts;
        // Remembers whether the previous step belonged to a lift, so a new entry starts only on
        // the first raised step and later steps add to it.
        bool lifting = false;
        for (int i = 0; i < 300; ++i) {
            context.Step(1, step);
            const auto raised = [](const Rigidbody* hip) {
                // The walker freezes rotation about x on the thigh it is raising, and this is how
                // the test tells which one is up.
                return hip->constraints() == RigidbodyConstraints::FreezeRotationX;
            };
            const bool left = raised(walker->leftHip.get());
            const bool right = raised(walker->rightHip.get());
            ASSERT_FALSE(left && right);
            if (left || right) {
                if (!lifting) {
                    lifts.push_back({left, {}});
                }
                lifts.back().raises.push_back(
                    RaisedBy(left ? walker->leftHip.get() : walker->rightHip.get()));
            }
            lifting = left || right;
        }
        ASSERT_GE(lifts.size(), 6u);
        // The leg below tugs at a thigh at every step, so its rate holds over the lifts as a
        // whole rather than at each step; a thigh that reaches its limit stays there.
        float rates = 0.0f;
        int timed = 0;
        for (std::size_t i = 0; i < lifts.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "lift " << i);
            const std::vector<float>& raises = lifts[i].raises;
            // The last lift may be cut off by the end of the run, so its length isn't checked, and
            // it has no successor to compare sides with.
            if (i + 1 < lifts.size()) {
                EXPECT_NE(lifts[i].left, lifts[i + 1].left) << "in turn";
                EXPECT_NEAR(static_cast<float>(raises.size()), 15.0f, 1.0f) << "steps raised";
            }
            std::size_t rising = 0;
            // Finds the last sample before the raise comes within 2 degrees of the limit. With
            // samples 10, 20 and so on up to 80, 90, it stops at index 7, since 90 is not below
            // 88.
            while (rising + 1 < raises.size() && raises[rising + 1] < limit - 2.0f) {
                ++rising;
            }
            // Needs at least four steps of rise for a usable rate. In the same example it is (80 -
            // 10) / (7 * 0.02), which is 500 degrees per second.
            if (rising >= 4) {
                rates += (raises[rising] - raises.front()) / (static_cast<float>(rising) * step);
                ++timed;
            }
            for (std::size_t k = 0; k < raises.size(); ++k) {
                ASSERT_LT(raises[k], limit + 0.5f) << "past the hip's limit, step " << k;
                // The sample right after the rise may still be arriving, so holding is required
                // from the one after that. It may sag to just above 84 but no lower.
                if (k > rising + 1) {
                    EXPECT_GT(raises[k], limit - 6.0f) << "held at the limit, step " << k;
                }
            }
        }
        // Guards the division below: without one timed lift there would be no average to compare.
        ASSERT_GT(timed, 0);
        // Compares the average over the timed lifts with a tolerance of a fifth, so 120 accepts 96
        // to 144.
        EXPECT_NEAR(rates / static_cast<float>(timed), speed, 0.2f * speed);
    }
}

// A ball dropped from above turns the animated walker into a ragdoll. What follows depends on the
// option: with auto-walking it returns to its height and walks off, without it the body ends up
// lying still.
TEST_F(HumanoidWalkerTest, AWalkerThatMeetsAnObstacleFallsAndStaysDownUnlessItAutoWalks) {
    struct Case {
        bool autoWalking;
    };
    for (const Case& c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.autoWalking ? "auto-walking" : "not auto-walking");
        testing_support::TestContext context;
        const engine::StageLoadResult stage = walker_testing::LoadHumanoidTemplate();
        ASSERT_TRUE(stage.ok()) << stage.Report();
        walker_testing::AddGround();
        RagdollWalker* walker = walker_testing::MakeHumanoidWalker(stage, {0, 0, 0}, 0);
        walker->debugAutoWalking = c.autoWalking;
        // Keeps the bone colliders on while the walker is still animated, so the falling ball has
        // something to hit.
        walker->disableCollidersWhenAnimating = false;
        if (!c.autoWalking) {
            // Clears the pelvis constraints in the case that has to end on the ground, so that
            // none of them holds the body up.
            walker->pelvis->SetConstraints(RigidbodyConstraints::None);
        }
        for (Rigidbody* bone : walker->GetComponentsInChildren<Rigidbody>()) {
            // Here the bones carry the tag and the ball carries the collision handler, so the
            // walker itself plays the obstacle in the ball's collision.
            bone->gameObject()->SetTag("Obstacle");
        }
        GameObject* ball = GameObject::Create("Ball");
        ball->transform()->SetPosition({0, 2.6f, 0.05f});
        ball->AddComponent<engine::SphereCollider>()->SetRadius(0.15f);
        ball->AddComponent<Rigidbody>()->SetMass(3);
        ball->AddComponent<game::RagdollCollisionHandler>();
        context.Step();
        // One frame is enough for start-up but not for the ball to arrive. The walker must still
        // be animated, which pins the later switch on the collision.
        EXPECT_FALSE(walker->IsRagdoll());

        context.Simulate(1.0f);
        EXPECT_TRUE(walker->IsRagdoll()) << "the ball knocked it over";
        bool everRaised = false;
        for (int frame = 0; frame < 60 * 5; ++frame) {
            context.Step();
            // Collects over all five seconds, because a thigh is constrained only during a lift
            // and a single look at the end could miss it.
            everRaised = everRaised ||
                         walker->leftHip->constraints() != RigidbodyConstraints::None ||
                         walker->rightHip->constraints() != RigidbodyConstraints::None;
        }
        const Vec3 pelvis = walker->pelvis->position();
        if (c.autoWalking) {
            EXPECT_TRUE(everRaised);
            EXPECT_NEAR(pelvis.y, 1.0f, 0.05f) << "back at its height";
            // Being upright again is not enough: the pelvis must also have moved more than 0.5
            // from where the walker was placed.
            EXPECT_GT(Flat(pelvis, {0, 0, 0}), 0.5f) << "walked off";
        } else {
            EXPECT_FALSE(everRaised);
            EXPECT_LT(pelvis.y, 0.4f) << "lying down";
            for (const Rigidbody* bone : walker->GetComponentsInChildren<Rigidbody>()) {
                EXPECT_LT(glm::length(bone->velocity()), 0.1f) << bone->gameObject()->name();
            }
        }
    }
}

}  // namespace
