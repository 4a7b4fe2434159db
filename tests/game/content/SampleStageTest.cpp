/*
 * Checks the sample stage from two sides: that it loads and plays as intended, and that the linter
 * finds nothing in it. The fixture registers the game's components before each test, because both
 * loading and linting meet them in the file. The play test looks objects up by name, so renaming
 * them in the stage breaks it.
 */
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/StageLinter.h"
#include "engine/scene/StageLoader.h"
#include "game/GameComponents.h"
#include "game/runner/RunCharacterAnimationController.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using engine::GameObject;
using engine::LintReport;
using engine::StageLoadResult;

// The example stage that docs/stage-files.md walks through.
std::filesystem::path SampleStage() {
    // Built from this source file's own location, so the result does not depend on the working
    // directory when the path is absolute.
    return std::filesystem::path(__FILE__).parent_path() /
           "../../../content/stages/sample.stage.json";
}

class SampleStageTest : public ::testing::Test {
protected:
    void SetUp() override { game::RegisterGameComponents(); }

    testing_support::TestContext context;
};

TEST_F(SampleStageTest, LoadsAndPlays) {
    StageLoadResult result = engine::LoadStage(SampleStage());
    ASSERT_TRUE(result.ok()) << result.Report();
    GameObject* runner = GameObject::Find("Player");
    ASSERT_NE(runner, nullptr);
    auto* character = runner->GetComponent<game::RunCharacterAnimationController>();
    ASSERT_NE(character, nullptr);
    EXPECT_FLOAT_EQ(character->speed, 6.0f);
    auto* animator = runner->GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_NE(animator->controller(), nullptr);
    EXPECT_EQ(animator->controller()->name(), "Character");

    // It walks on its own, faster than a walk: it runs, and its animator plays the run.
    context.Simulate(0.5f);
    EXPECT_EQ(character->CurrentState(), game::RunCharacterAnimationController::State::Running);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Run"));

    // A copy of a friend shares the stage's controller asset.
    GameObject* friendLeft = GameObject::Find("Friend Left");
    ASSERT_NE(friendLeft, nullptr);
    GameObject* copy =
        engine::Instantiate(*friendLeft, nullptr, {1, 0, 2}, engine::math::Identity());
    ASSERT_NE(copy, nullptr);
    // The pointers are compared, not the names: cloning must not duplicate the controller.
    EXPECT_EQ(copy->GetComponent<engine::Animator>()->controller(), animator->controller());
}

TEST_F(SampleStageTest, LintsClean) {
    LintReport report = engine::LintStage(SampleStage());
    EXPECT_TRUE(report.diagnostics.empty()) << report.Format();
    // The summary line is present even when there are no diagnostics, so Format never returns an
    // empty text here.
    EXPECT_NE(report.Format().find("0 error(s), 0 warning(s)"), std::string::npos);
}

}  // namespace
