#include "app/Simulator.h"
#include "engine/core/Log.h"
#include "engine/store/PersistentStore.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The pilot drags toward the road's centre, which on the course's generated road bends left and
// right; it must bring the runner through every bend to the finish line.
TEST(CourseStageAutoplayTest, ThePilotRunsTheWindingCourseToTheFinish) {
    engine::Log::SetConsoleEnabled(false);
    engine::PersistentStore::SetCurrent(engine::PersistentStore::InMemory());
    app::SimulationOptions options;
    options.autoplay = true;
    options.seconds = 40.0;
    options.untilEvent = "EventName_OnFinished";
    options.watch = {"Player"};
    std::string error;
    const auto stage =
        std::filesystem::path(__FILE__).parent_path() / "../../content/stages/course.stage.json";
    auto summary = app::Simulate(options, app::StageFileBuilder(stage), nullptr, error);
    engine::PersistentStore::SetCurrent(nullptr);
    engine::Log::SetConsoleEnabled(true);
    ASSERT_TRUE(summary) << error;
    EXPECT_TRUE(summary->stoppedByEvent) << "the runner reached the finish line";
    ASSERT_TRUE(summary->watched[0].found);
    EXPECT_EQ(summary->watched[0].state, "Finish");
    EXPECT_NEAR(summary->watched[0].position.x, 0.0f, 2.5f) << "on the road at the finish";
}

}  // namespace
