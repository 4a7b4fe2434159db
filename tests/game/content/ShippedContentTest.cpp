#include "engine/scene/StageLinter.h"
#include "game/GameComponents.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// What designers ship must load and lint clean with the game's own components: a broken file
// would load nothing in the game.
TEST(ShippedContentTest, EveryStageAndTemplateLintsClean) {
    testing_support::TestContext context;
    game::RegisterGameComponents();
    const std::filesystem::path content =
        std::filesystem::path(__FILE__).parent_path() / "../../../content";
    int files = 0;
    for (const char* folder : {"stages", "templates"}) {
        for (const auto& entry : std::filesystem::directory_iterator(content / folder)) {
            // Stage files; the stage list beside them is read by the game (app tests).
            if (!entry.path().string().ends_with(".stage.json")) {
                continue;
            }
            SCOPED_TRACE(entry.path().filename().string());
            const engine::LintReport report = engine::LintStage(entry.path());
            EXPECT_TRUE(report.diagnostics.empty()) << report.Format();
            ++files;
        }
    }
    EXPECT_GE(files, 4) << "the stages and templates were found";
}

}  // namespace
