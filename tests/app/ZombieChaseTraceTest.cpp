#include "HeadlessRunTest.h"
#include "app/Simulator.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

constexpr double kFrame = 1.0 / 60.0;
// The chase stage strikes five zombies, which all rise as chasers.
constexpr int kChasers = 5;

// The shipped zombie chase played headless, read back from its trace: what happened in what
// order, and where the watched objects were frame by frame.
class ZombieChaseTraceTest : public app_tests::HeadlessRunTest {
protected:
    std::vector<json> Play(const std::string& input, double seconds,
                           std::vector<std::string> watch) {
        const std::filesystem::path timeline = folder_ / "timeline.jsonl";
        std::ofstream(timeline) << input;
        app::SimulationOptions options;
        options.timeline = timeline;
        options.seconds = seconds;
        options.watch = std::move(watch);
        std::ostringstream trace;
        std::string error;
        const std::filesystem::path stage = std::filesystem::path(__FILE__).parent_path() /
                                            "../../content/stages/zombie-chase.stage.json";
        EXPECT_TRUE(app::Simulate(options, app::StageFileBuilder(stage), &trace, error)) << error;
        std::vector<json> lines;
        std::istringstream read(trace.str());
        for (std::string line; std::getline(read, line);) {
            lines.push_back(json::parse(line));
        }
        return lines;
    }

    static std::vector<std::string> Watches(const std::string& name, int count) {
        std::vector<std::string> watch;
        for (int i = 0; i < count; ++i) {
            watch.push_back(name + "[" + std::to_string(i) + "]");
        }
        return watch;
    }
    static bool IsFrame(const json& line) { return line.contains("objects"); }
    static bool IsEvent(const json& line, const char* name) {
        return line.contains("event") && line["event"] == name;
    }
    static float Distance(const json& a, const json& b) {
        float sum = 0.0f;
        for (int i = 0; i < 3; ++i) {
            const float d = a["position"][i].get<float>() - b["position"][i].get<float>();
            sum += d * d;
        }
        return std::sqrt(sum);
    }
};

constexpr const char* kRunThenLetGo = R"({"t": 0.2, "event": "pointerDown", "x": 540, "y": 600}
{"t": 6.0, "event": "pointerUp", "x": 540, "y": 600}
)";

// Let go and the chasers catch up: the first punch, the defeat 0.7 s later with the runner down
// in that frame, then the fail screen; by the end every chaser stands at the body.
TEST_F(ZombieChaseTraceTest, ACaughtRunnerIsPunchedDefeatedAndSurroundedInOrder) {
    std::vector<std::string> watch = Watches("ZombieChaser", kChasers);
    watch.insert(watch.begin(), {"Player", "Player/Dead Spot"});
    const std::vector<json> lines = Play(kRunThenLetGo, 11.0, watch);

    std::optional<std::size_t> punch, defeat, failed;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const json& line = lines[i];
        if (!punch && IsFrame(line)) {
            for (const json& object : line["objects"]) {
                if (object.value("state", "") == "PunchingRight") {
                    punch = i;
                }
            }
        }
        if (!defeat && IsEvent(line, "Event_OnPlayerDefeated")) {
            defeat = i;
        }
        if (!failed && line.value("screen", "") == "failed") {
            failed = i;
        }
    }
    ASSERT_TRUE(punch && defeat && failed);
    EXPECT_LT(*punch, *defeat);
    EXPECT_LT(*defeat, *failed);
    EXPECT_NEAR(lines[*defeat]["t"].get<double>() - lines[*punch]["t"].get<double>(), 0.7,
                kFrame + 1e-6);
    EXPECT_EQ(lines[*defeat]["payload"], "object");
    // The frame line that follows the event shows the runner down.
    const auto frameOfDefeat =
        std::find_if(lines.begin() + static_cast<long>(*defeat), lines.end(), IsFrame);
    ASSERT_NE(frameOfDefeat, lines.end());
    EXPECT_EQ((*frameOfDefeat)["objects"][0]["state"], "Dead");
    // No one was defeated before the first punch.
    for (std::size_t i = 0; i < *punch; ++i) {
        EXPECT_FALSE(IsEvent(lines[i], "Event_OnPlayerDefeated")) << i;
    }

    const auto last = std::find_if(lines.rbegin(), lines.rend(), IsFrame);
    ASSERT_NE(last, lines.rend());
    const json& objects = (*last)["objects"];
    const json& body = objects[1];
    ASSERT_FALSE(body.contains("missing"));
    for (int i = 0; i < kChasers; ++i) {
        const json& chaser = objects[static_cast<std::size_t>(2 + i)];
        SCOPED_TRACE(chaser["path"].get<std::string>());
        ASSERT_FALSE(chaser.contains("missing"));
        EXPECT_LT(Distance(chaser, body), 1.5f);
    }
}

// Holding on, the runner shuts the crusher on the chasers: each leaves a burst beside the road,
// which stays while it emits (8 to 10 s) and is gone once its longest particle lifetime (1.1 s)
// has passed after that.
TEST_F(ZombieChaseTraceTest, ACrushedChasersBurstIsGoneAfterItsLongestLifetime) {
    constexpr double kMinEmitting = 8.0;
    constexpr double kMaxEmitting = 10.0;
    constexpr double kLongestLifetime = 1.1;
    constexpr double kPoll = 0.1;
    const std::vector<json> lines = Play(R"({"t": 0.2, "event": "pointerDown", "x": 540, "y": 600}
)",
                                         26.0, Watches("ZombieDeathBurst", kChasers));

    std::vector<double> deaths;
    // Bursts in the world after each frame, by the frame's time.
    std::vector<std::pair<double, int>> bursts;
    for (const json& line : lines) {
        if (IsEvent(line, "Event_OnZombieDies")) {
            deaths.push_back(line["t"].get<double>());
        } else if (IsFrame(line)) {
            const auto& objects = line["objects"];
            const int present = static_cast<int>(
                std::count_if(objects.begin(), objects.end(),
                              [](const json& object) { return !object.contains("missing"); }));
            bursts.emplace_back(line["t"].get<double>(), present);
        }
    }
    ASSERT_EQ(deaths.size(), static_cast<std::size_t>(kChasers));
    const double allGone = deaths.back() + kMaxEmitting + kPoll + kLongestLifetime + 2 * kFrame;
    // The first frame of each fault: more bursts than deaths, one gone before its time, one left
    // after it.
    std::optional<double> tooMany, early, late;
    int most = 0;
    for (const auto& [t, present] : bursts) {
        const auto died = std::count_if(deaths.begin(), deaths.end(),
                                        [t = t](double death) { return death <= t; });
        if (!tooMany && present > died) {
            tooMany = t;
        }
        if (!early && t > deaths.back() + kFrame && t < deaths.front() + kMinEmitting &&
            present != kChasers) {
            early = t;
        }
        if (!late && t > allGone && present != 0) {
            late = t;
        }
        most = std::max(most, present);
    }
    EXPECT_FALSE(tooMany) << *tooMany;
    EXPECT_FALSE(early) << *early;
    EXPECT_FALSE(late) << *late;
    EXPECT_EQ(most, kChasers);
    ASSERT_FALSE(bursts.empty());
    EXPECT_GT(bursts.back().first, allGone);
}

}  // namespace
