/*
 * Plays the zombie chase stage without a window from scripted pointer and key events, then checks
 * the summary of the run: the screen it ended on, the events sent, the followers and the runner's
 * state. Play writes the script to a temporary file, hands it to the simulator and returns the
 * summary. SetUp and TearDown swap the process-wide store and log settings around each test.
 */
#include "app/Simulator.h"
#include "engine/core/Log.h"
#include "engine/store/PersistentStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The shipped zombie chase, played headless as the game plays it: let go of the finger and the
// chasers catch the runner; keep it down and the crusher takes them before they do.
class ZombieChaseStageTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsoleEnabled(false);
        engine::PersistentStore::SetCurrent(engine::PersistentStore::InMemory());
        // The process id and test name keep tests that run at the same time from sharing a file.
        timeline_ = std::filesystem::temp_directory_path() /
                    ("runner-chase-test-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".jsonl");
    }
    void TearDown() override {
        engine::PersistentStore::SetCurrent(nullptr);
        std::filesystem::remove(timeline_);
        engine::Log::SetConsoleEnabled(true);
    }

    app::SimulationSummary Play(const std::string& input, double seconds) {
        // The temporary stream closes at the end of this statement, so the script is fully written
        // before Simulate reads it. Opening it also empties the file, which lets one test call
        // Play twice.
        std::ofstream(timeline_) << input;
        app::SimulationOptions options;
        options.timeline = timeline_;
        options.seconds = seconds;
        options.watch = {"Player"};
        std::string error;
        const std::filesystem::path stage = std::filesystem::path(__FILE__).parent_path() /
                                            "../../content/stages/zombie-chase.stage.json";
        auto summary = app::Simulate(options, app::StageFileBuilder(stage), nullptr, error);
        EXPECT_TRUE(summary) << error;
        // After a failed run the caller gets a default summary instead of reading an empty
        // optional.
        return summary.value_or(app::SimulationSummary{});
    }

    std::filesystem::path timeline_;
};

// The text ends with a newline so that further events can be appended to it.
constexpr const char* kRunThenLetGo = R"({"t": 0.2, "event": "pointerDown", "x": 540, "y": 600}
{"t": 6.0, "event": "pointerUp", "x": 540, "y": 600}
)";

TEST_F(ZombieChaseStageTest, LettingGoGetsTheRunnerCaughtAndTheStageFails) {
    const app::SimulationSummary summary = Play(kRunThenLetGo, 11.0);
    EXPECT_EQ(summary.screen, "failed");
    // Events are keyed by name, so count is 1 for an event that was sent at all, however often.
    EXPECT_GE(summary.events.count("Event_OnPlayerDefeated"), 1u);
    EXPECT_EQ(summary.events.count("Event_OnZombieDies"), 0u);
    ASSERT_EQ(summary.watched.size(), 1u);
    EXPECT_EQ(summary.watched[0].state, "Dead");
    // The whole crowd is there, around the body.
    EXPECT_EQ(summary.followers, 5);
}

TEST_F(ZombieChaseStageTest, TheFailScreenRetriesOnATapOrR) {
    for (const char* retry : {R"({"t": 11.0, "event": "pointerDown", "x": 540, "y": 900}
{"t": 11.1, "event": "pointerUp", "x": 540, "y": 900}
)",
                              R"({"t": 11.0, "event": "keyDown", "key": "R"}
{"t": 11.1, "event": "keyUp", "key": "R"}
)"}) {
        SCOPED_TRACE(retry);
        // The retry comes at 11 s, when the run above has reached the fail screen, and one more
        // second lets the stage start over.
        const app::SimulationSummary summary = Play(std::string(kRunThenLetGo) + retry, 12.0);
        EXPECT_EQ(summary.screen, "prompt");
        ASSERT_EQ(summary.watched.size(), 1u);
        EXPECT_EQ(summary.watched[0].state, "Idling");
    }
}

TEST_F(ZombieChaseStageTest, HoldingOnTheCrusherTakesTheChasersAndTheRunnerFinishes) {
    const app::SimulationSummary summary =
        Play(R"({"t": 0.2, "event": "pointerDown", "x": 540, "y": 600}
)",
             16.0);
    EXPECT_EQ(summary.events.count("Event_OnPlayerDefeated"), 0u);
    const auto deaths = summary.events.find("Event_OnZombieDies");
    ASSERT_NE(deaths, summary.events.end());
    // The mapped value is the number of times the event was sent.
    EXPECT_EQ(deaths->second, 5);
    EXPECT_EQ(summary.followers, 0);
    EXPECT_EQ(summary.events.count("EventName_OnFinished"), 1u);
}

}  // namespace
