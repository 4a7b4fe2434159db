/*
 * Checks that a controller state in a stage file can name a motion, and that bad motion entries
 * are reported with their JSON path. The first test loads a puppet, creates the clip its state
 * names, steps once and reads the posed bone. The second loads faulty controllers and reads the
 * diagnostics.
 */
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/scene/EngineComponents.h"
#include "engine/scene/StageLoader.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class AnimatorMotionStageTest : public ::testing::Test {
protected:
    // The loader finds component types by name, so they have to be registered before a stage is
    // loaded.
    void SetUp() override { engine::RegisterEngineComponents(); }

    testing_support::TestContext context;
};

TEST_F(AnimatorMotionStageTest, AStateNamesItsMotionAndTheBonesOfTheStageFollowIt) {
    const engine::StageLoadResult result = engine::LoadStageFromText(R"({
        "assets": [{"type": "AnimatorController", "name": "Nod",
                    "states": [{"name": "Idle", "length": 1, "motion": "Nodding"},
                               {"name": "Still", "length": 1}]}],
        "objects": [{"name": "Puppet",
                     "components": [{"type": "Animator", "controller": {"asset": "Nod"}}],
                     "children": [{"name": "Head", "position": [0, 1.5, 0]}]}]})",
                                                                     "motion.stage");
    ASSERT_TRUE(result.ok()) << result.Report();
    const auto* controller = dynamic_cast<engine::AnimatorController*>(result.FindAsset("Nod"));
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->states[0].motion, "Nodding");
    // A state without a motion loads with an empty name and is not an error.
    EXPECT_EQ(controller->states[1].motion, "");

    // Made after the stage: looked up when the state plays.
    engine::AnimationClip* clip = engine::AnimationClip::Create("Nodding", 1.0f, true);
    // Only a rotation is keyed, so the head has to turn while staying at the height the stage gave
    // it.
    clip->AddEulerKey("Head", 0.0f, {25, 0, 0});
    context.Step();
    const engine::Transform* head = result.roots[0]->transform()->Find("Head");
    // The stage gives the head no rotation of its own, so the whole 25 degrees come from the clip.
    EXPECT_NEAR(head->localEulerAngles().x, 25.0f, 1e-3f);
    EXPECT_EQ(head->localPosition(), engine::Vec3(0, 1.5f, 0));
}

TEST_F(AnimatorMotionStageTest, AMotionThatIsNotAStringIsAnError) {
    const char* text = R"({"assets": [{"type": "AnimatorController", "name": "C",
                           "states": [{"name": "Idle", "motion": 3}]}]})";
    const engine::StageLoadResult result = engine::LoadStageFromText(text, "motion.stage");
    ASSERT_FALSE(result.ok());
    // One wrong value must give one diagnostic, without follow-up errors from the same state.
    ASSERT_EQ(result.diagnostics.size(), 1u) << result.Report();
    EXPECT_EQ(result.diagnostics[0].jsonPath, "/assets/0/states/0/motion");
    EXPECT_NE(result.diagnostics[0].message.find("string"), std::string::npos)
        << result.diagnostics[0].message;

    // An unknown key is an error at its own path. If it were ignored, the misspelt state would
    // load with no motion and the puppet would stand still without a word.
    const engine::StageLoadResult misspelt = engine::LoadStageFromText(
        R"({"assets": [{"type": "AnimatorController", "name": "C",
            "states": [{"name": "Idle", "motions": "Humanoid Idle"}]}]})",
        "motion.stage");
    ASSERT_FALSE(misspelt.ok());
    EXPECT_EQ(misspelt.diagnostics[0].jsonPath, "/assets/0/states/0/motions");
}

}  // namespace
