/*
 * Plays the runner stage from start to end in two ways and checks the summary the simulator
 * returns. In one run the pilot plays, and a hook run after each frame notes which gauge block
 * lies under the runner; in the other a scripted finger steers into a crusher. Both go through the
 * fixture's Play, which builds the plan and simulates it, while SetUp and TearDown swap the
 * process-wide store and log state around each test.
 */
#include "app/Simulator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/TextMesh.h"
#include "engine/store/PersistentStore.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::filesystem::path kStage =
    std::filesystem::path(__FILE__).parent_path() / "../../content/stages/runner.stage.json";

// The shipped runner stage played whole through the game's own plan, headless, in a store of
// its own.
class RunnerStageTest : public ::testing::Test {
protected:
    // The store and the log switch are global, so they are set before a stage is built. A fresh
    // in-memory store keeps one test's progress from reaching the next.
    void SetUp() override {
        engine::Log::SetConsoleEnabled(false);
        engine::PersistentStore::SetCurrent(engine::PersistentStore::InMemory());
        // Process id and test name together keep tests that run in parallel processes out of each
        // other's folder.
        folder_ = std::filesystem::temp_directory_path() /
                  ("runner-stage-test-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    // gtest calls this after a failed ASSERT as well, so the global state is restored either way.
    void TearDown() override {
        std::filesystem::remove_all(folder_);
        engine::PersistentStore::SetCurrent(nullptr);
        engine::Log::SetConsoleEnabled(true);
    }

    // Failure to plan or simulate is recorded and gives an empty summary. Callers therefore assert
    // the size of watched before they read its first entry.
    app::SimulationSummary Play(app::SimulationOptions options) {
        std::string error;
        auto plan = app::PlanForStage(kStage, error);
        EXPECT_TRUE(plan) << error;
        if (!plan) {
            return {};
        }
        auto summary = app::Simulate(options, *plan, nullptr, error);
        EXPECT_TRUE(summary) << error;
        return summary ? *summary : app::SimulationSummary{};
    }

    std::filesystem::path folder_;
};

// The label of the gauge block under the runner, or empty off the gauge.
std::string GaugeLabelUnderRunner() {
    const engine::GameObject* gauge = engine::GameObject::Find("Bonus Gauge");
    const engine::GameObject* runner = engine::GameObject::FindWithTag("Player");
    if (!gauge || !runner) {
        return {};
    }
    const engine::Transform* frame = gauge->transform();
    // The runner's position is brought into the gauge's own space, where it can be compared with
    // the blocks' local positions wherever the gauge stands or faces.
    const engine::Vec3 feet = frame->InverseTransformPoint(runner->transform()->position());
    for (const engine::Transform* block : frame->children()) {
        const engine::Vec3 at = block->localPosition();
        const auto* label = block->gameObject()->GetComponentInChildren<engine::TextMesh>();
        // Blocks are 2.4 long and 6 wide, centred on their origin.
        if (label && std::abs(feet.z - at.z) <= 1.2f && std::abs(feet.x - at.x) <= 3.0f) {
            return label->text();
        }
    }
    return {};
}

TEST_F(RunnerStageTest, ThePilotClearsItInSixtyToNinetySecondsOnTheGaugesTopBlock) {
    app::SimulationOptions options;
    options.autoplay = true;
    // The limit lies well above the 90 s allowed below, so a slow run can still finish and show
    // its real time.
    options.seconds = 120.0;
    options.untilEvent = "EventName_OnFinished";
    options.watch = {"Player"};
    std::string labelAtTheEnd;
    // The label is overwritten after each frame, so what remains is the block under the runner in
    // the last one, or empty if it was off the gauge.
    options.afterFrame = [&labelAtTheEnd] { labelAtTheEnd = GaugeLabelUnderRunner(); };
    const app::SimulationSummary summary = Play(options);
    EXPECT_TRUE(summary.stoppedByEvent) << "the runner crossed the finish line";
    ASSERT_EQ(summary.watched.size(), 1u);
    EXPECT_EQ(summary.watched[0].state, "Finish");
    EXPECT_GE(summary.gameTime, 60.0);
    EXPECT_LE(summary.gameTime, 90.0);
    EXPECT_NEAR(summary.power, 0.8f, 1e-4f) << "all three power-ups taken, every power-down dodged";
    EXPECT_GE(summary.coins, 40) << "most of the coins, those in the air too";
    EXPECT_EQ(labelAtTheEnd, "x 9") << "the run ends on the gauge's highest multiplier";
}

TEST_F(RunnerStageTest, RunningOverTheCrusherSwitchIntoTheCrusherFailsTheRun) {
    // The finger stays down in the middle lane, then drags two units left, onto the striped
    // switch; its crusher closes as the runner reaches it.
    const auto timeline = folder_ / "crush.jsonl";
    // The drag covers 540 - 417 = 123 pixels in three steps within 0.1 s. With no pointerUp, the
    // finger stays down to the end.
    std::ofstream(timeline) << R"({"t": 0.2, "event": "pointerDown", "x": 540, "y": 640}
{"t": 32.5, "event": "pointerMove", "x": 500, "y": 640}
{"t": 32.55, "event": "pointerMove", "x": 460, "y": 640}
{"t": 32.6, "event": "pointerMove", "x": 417, "y": 640}
)";
    // Autoplay is not switched on here, so the steering comes from the timeline.
    app::SimulationOptions options;
    options.timeline = timeline;
    // This leaves over seven seconds after the drag ends at 32.6 s for the crusher to close and
    // the failed screen to appear.
    options.seconds = 40.0;
    options.watch = {"Player"};
    const app::SimulationSummary summary = Play(options);
    ASSERT_EQ(summary.watched.size(), 1u);
    EXPECT_EQ(summary.watched[0].state, "Dead");
    EXPECT_EQ(summary.screen, "failed");
    EXPECT_EQ(summary.events.count("EventName_OnFinished"), 0u);
}

}  // namespace
