/*
 * Plays simulations through app::Simulate and app::RunSimulate, then checks the order of what they
 * log and which analytics events they record. The events come either from an in-memory recorder
 * installed before the run or from analytics.jsonl in a data folder set before it, and EventNames
 * reduces both to a list of names. Recorder and folder are global settings that outlive a test
 * body, so the fixture clears them afterwards.
 */
#include "HeadlessRunTest.h"
#include "app/Commands.h"
#include "app/Simulator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/sdk/JsonLinesAnalytics.h"
#include "engine/store/DataFolder.h"
#include "engine/store/PersistentStore.h"
#include "game/runner/RunCharacterController.h"
#include "support/TestCourse.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class AwakeAnnouncer : public engine::Component {
public:
    void Awake() override { engine::Log::Info("stage component awake"); }
};

fs::path ShippedStage(const char* name) {
    return fs::path(RUNNER_SOURCE_DIR) / "content/stages" / name;
}

std::vector<std::string> EventNames(const std::vector<std::string>& lines) {
    std::vector<std::string> names;
    for (const std::string& line : lines) {
        // Parsing throws on a malformed line, and get throws when "event" is absent or not a
        // string, so a bad line fails the test instead of being skipped.
        names.push_back(json::parse(line)["event"].get<std::string>());
    }
    return names;
}

class StartUpTest : public app_tests::HeadlessRunTest {
protected:
    // Runs even when an ASSERT ends a test early, so a recorder or folder set by one test does not
    // carry into the next.
    void TearDown() override {
        engine::AnalyticsSdk::Install(nullptr);
        engine::SetDataFolder({});
        HeadlessRunTest::TearDown();
    }
};

TEST_F(StartUpTest, TheStartUpHookRunsBeforeAnyStageComponentExists) {
    engine::LogCapture log;
    app::SimulationOptions options;
    options.seconds = 0.1;
    std::string error;
    const auto summary = app::Simulate(
        options,
        [](std::string&) {
            engine::GameObject::Create("Announcer")->AddComponent<AwakeAnnouncer>();
            return true;
        },
        nullptr, error);
    ASSERT_TRUE(summary) << error;
    const std::vector<std::string> lines = log.texts();
    ASSERT_GE(lines.size(), 5u);
    // Just the first five lines are compared, so the run may log anything after them. The size
    // check above keeps begin() + 5 in range.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5),
              (std::vector<std::string>{
                  "RuntimeInitializer::InitializeBeforeSceneLoad() called.",
                  "AdManager: social SDK initialising",
                  "RuntimeInitializer: AdManager",
                  "RuntimeInitializer: Analytics",
                  "stage component awake",
              }));
}

TEST_F(StartUpTest, APlayedStageFileIsRecordedUnderItsNameFromStartToClear) {
    auto analytics = engine::JsonLinesAnalytics::InMemory();
    // Taken before the move below, which leaves `analytics` empty. The recorder itself stays where
    // it is under its new owner, so this reference can still read it after the run.
    const engine::JsonLinesAnalytics& recorded = *analytics;
    engine::AnalyticsSdk::Install(std::move(analytics));
    app::SimulationOptions options;
    options.autoplay = true;
    options.seconds = 40.0;
    options.untilEvent = "EventName_OnFinished";
    std::string error;
    const auto plan = app::PlanForStage(ShippedStage("first-run.stage.json"), error);
    ASSERT_TRUE(plan) << error;
    const auto summary = app::Simulate(options, *plan, nullptr, error);
    ASSERT_TRUE(summary) << error;
    // Shows that the finish event came within the 40 seconds, so a missing stage_clear below
    // cannot be blamed on a run cut short by its time limit.
    ASSERT_TRUE(summary->stoppedByEvent);

    EXPECT_EQ(EventNames(recorded.lines()),
              (std::vector<std::string>{"session_start", "stage_start", "stage_clear"}));
    const json clear = json::parse(recorded.lines().back());
    EXPECT_EQ(clear["stage"], "first-run");
    // From the tap that left the start screen to the finish line.
    EXPECT_GT(clear["seconds"].get<double>(), 5.0);
    EXPECT_LT(clear["seconds"].get<double>(), summary->gameTime);
}

TEST_F(StartUpTest, ARunnerThatFallsOffTheRoadFailsItsRun) {
    auto analytics = engine::JsonLinesAnalytics::InMemory();
    const engine::JsonLinesAnalytics& recorded = *analytics;
    engine::AnalyticsSdk::Install(std::move(analytics));
    app::SessionPlan plan;
    // The build function ignores the path it is given and makes the stage in code. The file name
    // still matters: without ".stage.json" it is the stage name expected in the last event.
    plan.list = app::StageList({{"beside-the-road.stage.json", 1.0f}});
    plan.first = plan.list.stages().front().file;
    plan.build = [](const std::filesystem::path&, std::string&) {
        testing_support::NameRoadLayer();
        testing_support::AddRoadSection({0, 0, 0}, 0, 6, 40);
        auto* runner = testing_support::AddRunner<game::RunCharacterController>({10, 0, 2});
        runner->autoWalking = true;
        runner->speed = 6.0f;
        return true;
    };
    const fs::path timeline = folder_ / "tap.jsonl";
    // The temporary stream closes at the end of this statement, so the whole tap is written before
    // Simulate reads the file.
    std::ofstream(timeline) << R"({"t": 0.2, "event": "pointerDown", "x": 540, "y": 900}
{"t": 0.3, "event": "pointerUp", "x": 540, "y": 900}
)";
    app::SimulationOptions options;
    options.timeline = timeline;
    options.seconds = 2.0;
    options.screen = std::pair{1080, 1920};
    std::string error;
    ASSERT_TRUE(app::Simulate(options, plan, nullptr, error)) << error;

    EXPECT_EQ(EventNames(recorded.lines()),
              (std::vector<std::string>{"session_start", "stage_start", "stage_fail"}));
    EXPECT_EQ(json::parse(recorded.lines().back())["stage"], "beside-the-road");
}

TEST_F(StartUpTest, OnlySimulationsThatKeepThePlayersCoinsAreRecordedInTheDataFolder) {
    engine::SetDataFolder(folder_);
    app::SimulateArguments arguments;
    arguments.stage = ShippedStage("first-run.stage.json").string();
    arguments.autoplay = true;
    arguments.untilEvent = "EventName_OnFinished";
    const fs::path file = folder_ / "analytics.jsonl";

    // This run has to come first: the file's absence would prove nothing once a run that keeps
    // coins has written it.
    ASSERT_EQ(app::RunSimulate(arguments, /*keepCoins=*/false), 0);
    EXPECT_FALSE(fs::exists(file)) << "a designer's run is no play";

    // Two runs into the same folder show that the second appends to the file: three events each,
    // six lines in the end.
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(app::RunSimulate(arguments, /*keepCoins=*/true), 0);
    }
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    EXPECT_EQ(EventNames(lines),
              (std::vector<std::string>{"session_start", "stage_start", "stage_clear",
                                        "session_start", "stage_start", "stage_clear"}));
}

}  // namespace
