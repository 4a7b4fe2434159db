/*
 * Ties the complete example in the stage documentation to the sample stage that ships. The example
 * is cut out of the document, compared with the stage file, linted without a single diagnostic,
 * and the stage is then played by the autopilot to the finish. An example that cannot be found
 * ends the test at once, while a difference or a lint message is recorded and the run still goes
 * ahead.
 */
#include "app/Simulator.h"

#include "engine/core/Log.h"
#include "engine/scene/StageLinter.h"
#include "engine/store/PersistentStore.h"
#include "game/GameComponents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

const std::filesystem::path kSource = std::filesystem::path(__FILE__).parent_path() / "../..";

// Gives an empty string when the file cannot be opened, so a missing document ends up at the same
// assertion as a missing example.
std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stage file docs/stage-files.md shows as its complete example: the first jsonc block after
// the heading.
std::string DocumentedExample() {
    const std::string doc = Read(kSource / "docs/stage-files.md");
    const std::size_t heading = doc.find("## A complete example");
    const std::string open = "```jsonc\n";
    const std::size_t start = doc.find(open, heading);
    if (heading == std::string::npos || start == std::string::npos) {
        return "";
    }
    // The body starts after the opening fence's newline and keeps the newline before the closing
    // fence, as the comparison with the whole file needs.
    const std::size_t body = start + open.size();
    return doc.substr(body, doc.find("```", body) - body);
}

TEST(DocumentedStage, IsTheShippedSampleStageWhichLintsCleanAndIsPlayedToTheFinish) {
    const std::filesystem::path stage = kSource / "content/stages/sample.stage.json";
    const std::string example = DocumentedExample();
    ASSERT_FALSE(example.empty()) << "no example in docs/stage-files.md";
    EXPECT_TRUE(example == Read(stage))
        << "docs/stage-files.md's example differs from content/stages/sample.stage.json";

    game::RegisterGameComponents();
    const engine::LintReport report = engine::LintStageText(example, "example");
    EXPECT_TRUE(report.diagnostics.empty()) << report.Format();

    engine::Log::SetConsoleEnabled(false);
    // The store and the console setting are shared by the whole process. Both are put back before
    // the first ASSERT that follows the run, since that can leave the test early.
    engine::PersistentStore::SetCurrent(engine::PersistentStore::InMemory());
    app::SimulationOptions options;
    options.autoplay = true;
    options.seconds = 40.0;
    options.untilEvent = "EventName_OnFinished";
    options.watch = {"Player", "Friend Left", "Friend Right"};
    std::string error;
    auto summary = app::Simulate(options, app::StageFileBuilder(stage), nullptr, error);
    engine::PersistentStore::SetCurrent(nullptr);
    engine::Log::SetConsoleEnabled(true);
    ASSERT_TRUE(summary) << error;
    EXPECT_TRUE(summary->stoppedByEvent) << "the runner reached the finish line";
    // The watched states are in the order of options.watch: 0 is the player, 1 and 2 are the
    // friends.
    EXPECT_EQ(summary->watched[0].state, "Finish");
    EXPECT_LT(summary->watched[0].position.x, -29.0f) << "round the left-hand curve";
    EXPECT_EQ(summary->followers, 2);
    for (int i : {1, 2}) {
        const app::WatchedState& friendState = summary->watched[static_cast<std::size_t>(i)];
        EXPECT_LT(glm::distance(friendState.position, summary->watched[0].position), 4.0f)
            << friendState.path << " kept up";
        EXPECT_GT(friendState.position.y, -0.5f) << friendState.path << " stayed on the road";
    }
}

}  // namespace
