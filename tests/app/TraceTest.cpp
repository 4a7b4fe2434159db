/*
 * Plays small stages written as JSON text and checks the trace the simulator writes, one JSON
 * object per line. Run adds the starting tap, loads the stage inside the simulation and returns
 * the whole trace as text; LinesWith then picks the lines that carry a given key. The fixture
 * gives each test a fresh in-memory store and silences the console, and puts both back afterwards.
 */
#include "app/Simulator.h"
#include "engine/core/Log.h"
#include "engine/scene/StageLoader.h"
#include "engine/store/PersistentStore.h"
#include "support/RunnerStage.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;

// The trace's lines that carry `key`, in order.
std::vector<Json> LinesWith(const std::string& trace, const char* key) {
    std::vector<Json> lines;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        Json parsed = Json::parse(line);
        if (parsed.contains(key)) {
            lines.push_back(std::move(parsed));
        }
    }
    return lines;
}

class TraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::RegisterRunnerStageTypes();
        engine::Log::SetConsoleEnabled(false);
        // A fresh store for each test keeps counters from leaking between them: the pick-up test
        // expects the coins to start from 0.
        engine::PersistentStore::SetCurrent(engine::PersistentStore::InMemory());
    }
    void TearDown() override {
        engine::PersistentStore::SetCurrent(nullptr);
        engine::Log::SetConsoleEnabled(true);
    }

    // Runs the stage for `seconds` and returns its trace. A tap in the first frame starts the
    // run, as a player does on the start prompt.
    std::string Run(const std::string& stage, double seconds) {
        const std::filesystem::path tap =
            std::filesystem::path(::testing::TempDir()) / "trace-test-tap.jsonl";
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before Simulate reads it. Every call rewrites the same file.
        std::ofstream(tap) << R"({"t": 0, "event": "pointerDown", "x": 540, "y": 900}
{"t": 0, "event": "pointerUp", "x": 540, "y": 900}
)";
        app::SimulationOptions options;
        options.timeline = tap;
        options.seconds = seconds;
        // 50 frames per simulated second; the time tolerances in the tests are chosen against this
        // 0.02 s step.
        options.frameTime = 0.02f;
        std::ostringstream trace;
        std::string error;
        const auto summary = app::Simulate(
            options,
            [&stage](std::string& message) {
                const engine::StageLoadResult result =
                    engine::LoadStageFromText(stage, "trace.stage");
                message = result.Report();
                return result.ok();
            },
            &trace, error);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns a string.
        EXPECT_TRUE(summary.has_value()) << error;
        return trace.str();
    }
};

// A speed-up pad across the road at `z`.
std::string Pad(const char* name, float z) {
    // The box is 1 deep along z, so a pad at 4.5 begins at about 4 and one at 20.5 at about 20.
    return std::string(R"({"name": ")") + name + R"(", "tag": "PowerUp", "position": [0, 0, )" +
           std::to_string(z) +
           R"(], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [20, 2, 1]}]})";
}

// The speed goes 4, 8, 16 and back through 8 to 4. The pads are hit at about 1 s and 3 s, so the
// effects end at about 6 s and 8 s, overlapping for three seconds and both finishing within the 9
// s run.
TEST_F(TraceTest, OverlappingSpeedUpsMultiplyAndEachEndsFiveSecondsAfterItsStart) {
    // At speed 4 the runner reaches the first pad in about a second and, at speed 8, the second
    // two seconds later.
    const std::string trace =
        Run(testing_support::RunnerStage(R"("speed": 4, "autoWalking": true)",
                                         Pad("Pad 1", 4.5f) + ",\n" + Pad("Pad 2", 20.5f)),
            9.0);
    const std::vector<Json> started = LinesWith(trace, "speedUp");
    const std::vector<Json> ended = LinesWith(trace, "speedUpEnded");
    ASSERT_EQ(started.size(), 2u) << trace.substr(0, 2000);
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(started[0]["speed"], 8.0);
    EXPECT_EQ(started[1]["speed"], 16.0);
    EXPECT_EQ(ended[0]["speed"], 8.0);
    EXPECT_EQ(ended[1]["speed"], 4.0);
    const double first = started[0]["t"];
    const double second = started[1]["t"];
    // From z = 4 to z = 20 are 16 units, which take 2 s at the doubled speed of 8.
    EXPECT_NEAR(second - first, 2.0, 0.1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(started[i]["speedUp"], 2.0);
        EXPECT_EQ(started[i]["duration"], 5.0);
        EXPECT_EQ(started[i]["runner"], "Player");
        const double start = started[i]["t"];
        const double end = ended[i]["t"];
        // Equal durations end in the order they began, so index i pairs a start with its own end.
        // The tolerance is one and a half frames.
        EXPECT_NEAR(end - start, 5.0, 0.03) << i;
    }
}

TEST_F(TraceTest, APickUpIsFollowedByTheCounterItChanged) {
    const std::string trace = Run(testing_support::RunnerStage(R"("speed": 4, "autoWalking": true)",
                                                               R"(
        {"name": "Items", "children": [
          {"name": "Coin", "tag": "StageItem", "position": [0, 0, 3],
           "components": [{"type": "SphereCollider", "isTrigger": true, "radius": 2},
                          {"type": "StageItem", "itemType": "Coin", "point": 4.99}]},
          {"name": "Gift", "tag": "StageItem", "position": [0, 0, 8],
           "components": [{"type": "SphereCollider", "isTrigger": true, "radius": 2},
                          {"type": "Animator"},
                          {"type": "StageItem", "itemType": "PowerUp", "point": 0.25}]}]})"),
                                  4.0);
    // Collects the three keys in trace order, so the comparison below also fails if a counter is
    // written before its pick-up.
    std::vector<std::string> kinds;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const Json parsed = Json::parse(line);
        for (const char* key : {"pickUp", "coins", "power"}) {
            if (parsed.contains(key)) {
                kinds.push_back(key);
            }
        }
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"pickUp", "coins", "pickUp", "power"}));
    const std::vector<Json> pickUps = LinesWith(trace, "pickUp");
    ASSERT_EQ(pickUps.size(), 2u);
    EXPECT_EQ(pickUps[0]["pickUp"], "Items/Coin");
    EXPECT_EQ(pickUps[0]["itemType"], "Coin");
    // The comparison is exact: a float 4.99 widened to double would differ from the double 4.99
    // and fail here.
    EXPECT_EQ(pickUps[0]["point"], 4.99) << "written as the designer typed it";
    EXPECT_EQ(pickUps[1]["itemType"], "PowerUp");
    const std::vector<Json> coins = LinesWith(trace, "coins");
    // 4.99 points add 4 whole coins; the fraction is dropped.
    EXPECT_EQ(coins[0]["coins"], 4);
    EXPECT_EQ(coins[0]["previous"], 0);
    const std::vector<Json> power = LinesWith(trace, "power");
    // 0.2 to begin with plus the gift's 0.25, again compared exactly.
    EXPECT_EQ(power[0]["power"], 0.45);
    EXPECT_EQ(power[0]["previous"], 0.2);
    EXPECT_EQ(pickUps[0]["frame"], coins[0]["frame"]);
}

}  // namespace
