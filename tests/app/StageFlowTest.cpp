#include "HeadlessRunTest.h"
#include "app/Simulator.h"
#include "app/StageFlow.h"

#include "app/Trace.h"
#include "engine/core/DataAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/Overlay.h"
#include "engine/store/PersistentStore.h"
#include "game/core/CoinManager.h"
#include "game/runner/RunCharacterController.h"
#include "game/zombie/ZombieStageSceneManager.h"
#include "support/TestCourse.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using engine::Vec3;

// Earns coins as its stage starts, standing in for the coins a run picks up.
class CoinGiver : public engine::Component {
public:
    int coins = 0;
    void Start() override {
        engine::Component::Start();
        game::CoinManager::Instance()->Earn(coins);
    }
};

struct StageShape {
    bool autoWalking = true;
    float runnerX = 0.0f;  // beyond 3 the runner stands beside the road and falls once it runs
    int coins = 0;
    // A boss finale whose confetti never comes (it has no boss to knock away).
    bool finaleWithoutBoss = false;
};

// A straight road from z = 0 to 40 with the finish line across it at z = 12; the runner starts
// at z = 2, facing it.
bool BuildStage(const StageShape& shape) {
    testing_support::NameRoadLayer();
    testing_support::AddRoadSection({0, 0, 0}, 0, 6, 40);
    engine::GameObject* finish = engine::GameObject::Create("Finish");
    finish->SetTag("FinishPoint");
    finish->transform()->SetPosition({0, 1, 12});
    auto* line = finish->AddComponent<engine::BoxCollider>();
    line->SetSize({8, 2, 1});
    line->SetIsTrigger(true);
    auto* runner = testing_support::AddRunner<game::RunCharacterController>({shape.runnerX, 0, 2});
    runner->autoWalking = shape.autoWalking;
    runner->speed = 6.0f;
    runner->gameObject()->AddComponent<CoinGiver>()->coins = shape.coins;
    if (shape.finaleWithoutBoss) {
        engine::GameObject* confetti = engine::GameObject::Create("Confetti");
        confetti->SetActive(false);
        engine::GameObject::Create("Scene Manager")
            ->AddComponent<game::ZombieStageSceneManager>()
            ->confetti = confetti;
    }
    return true;
}

class StageFlowTest : public app_tests::HeadlessRunTest {
protected:
    // A session over stages "a" and "b" (in that order) built from their shapes.
    app::SessionPlan Plan(std::map<std::string, StageShape> shapes) {
        app::SessionPlan plan;
        std::vector<app::StageList::Stage> stages;
        for (const auto& [name, shape] : shapes) {
            stages.push_back({name, 1.0f});
        }
        plan.list = app::StageList(std::move(stages));
        plan.first = plan.list.stages().front().file;
        plan.build = [shapes](const std::filesystem::path& stage, std::string&) {
            return BuildStage(shapes.at(stage.string()));
        };
        return plan;
    }

    struct Run {
        app::SimulationSummary summary;
        // "stage:screen" at each change, as the trace notes them, with their times.
        std::vector<std::string> screens;
        std::vector<double> times;
        // The runner's z at every frame line, by time.
        std::vector<std::pair<double, float>> runnerZ;
        // Every overlay text seen, in order of first appearance.
        std::vector<std::string> texts;
        // When each bus event was last published.
        std::map<std::string, double> events;
        // The data assets there were after each frame, by its time.
        std::map<double, std::size_t> assetsAt;
    };

    Run Play(const app::SessionPlan& plan, const std::string& timeline, double seconds) {
        const auto file = folder_ / "timeline.jsonl";
        std::ofstream(file) << timeline;
        app::SimulationOptions options;
        options.timeline = file;
        options.seconds = seconds;
        options.watch = {"Runner"};
        options.screen = std::pair{1080, 1920};
        Run run;
        options.afterFrame = [&run] {
            run.assetsAt[engine::Time::timeAsDouble()] = engine::DataAssets::Count();
            for (const engine::Overlay::Item& item : engine::Overlay::Find()->items()) {
                if (item.kind == engine::Overlay::Item::Kind::Text &&
                    std::find(run.texts.begin(), run.texts.end(), item.text) == run.texts.end()) {
                    run.texts.push_back(item.text);
                }
            }
        };
        std::ostringstream trace;
        std::string error;
        auto summary = app::Simulate(options, plan, &trace, error);
        EXPECT_TRUE(summary) << error;
        if (!summary) {
            return run;
        }
        run.summary = *summary;
        std::istringstream lines(trace.str());
        std::string line;
        while (std::getline(lines, line)) {
            const auto json = nlohmann::json::parse(line);
            if (json.contains("screen")) {
                run.screens.push_back(json["stage"].get<std::string>() + ":" +
                                      json["screen"].get<std::string>());
                run.times.push_back(json["t"].get<double>());
            } else if (json.contains("event")) {
                run.events[json["event"].get<std::string>()] = json["t"].get<double>();
            } else if (json.contains("objects") && !json["objects"][0].contains("missing")) {
                run.runnerZ.emplace_back(json["t"].get<double>(),
                                         json["objects"][0]["position"][2].get<float>());
            }
        }
        return run;
    }

    bool Saw(const Run& run, const std::string& text) const {
        return std::find(run.texts.begin(), run.texts.end(), text) != run.texts.end();
    }
};

constexpr const char* kTapAt0_5 = R"({"t": 0.5, "event": "pointerDown", "x": 540, "y": 900}
{"t": 0.6, "event": "pointerUp", "x": 540, "y": 900}
)";

TEST_F(StageFlowTest, PromptRunClearAndTheNextStage) {
    const std::string timeline = std::string(kTapAt0_5) +
                                 R"({"t": 4.5, "event": "pointerDown", "x": 100, "y": 100}
{"t": 4.6, "event": "pointerUp", "x": 100, "y": 100}
)";
    const Run run = Play(Plan({{"a", {true, 0.0f, 3}}, {"b", {false, 0.0f, 0}}}), timeline, 5.0);

    EXPECT_EQ(run.screens,
              (std::vector<std::string>{"a:prompt", "a:running", "a:cleared", "b:prompt"}));
    ASSERT_EQ(run.times.size(), 4u);
    EXPECT_NEAR(run.times[1], 0.5, 0.02) << "the press starts the run";
    // The runner finishes as it leaves the line (its capsule past z = 12.8), about 10.8 units at
    // 6 per second from the press; the clear screen comes a second later.
    ASSERT_TRUE(run.events.contains("EventName_OnFinished"));
    const double finished = run.events.at("EventName_OnFinished");
    EXPECT_NEAR(finished, 0.5 + 10.8 / 6.0, 0.1);
    EXPECT_NEAR(run.times[2], finished + 1.0, 1.0 / 60 + 1e-6);
    EXPECT_NEAR(run.times[3], 4.6, 0.02) << "the tap on the clear screen, as it is released";
    for (const auto& [time, z] : run.runnerZ) {
        if (time < 0.5) {
            EXPECT_FLOAT_EQ(z, 2.0f) << "the runner waits for the start, at " << time;
        }
    }
    EXPECT_TRUE(Saw(run, "Tap to start"));
    EXPECT_TRUE(Saw(run, "Stage clear!"));
    EXPECT_TRUE(Saw(run, "+3 coins"));
    EXPECT_TRUE(Saw(run, "coins 3"));
    EXPECT_TRUE(Saw(run, "Tap for the next stage"));
    EXPECT_TRUE(Saw(run, "Hold to run")) << "b's runner walks only while held";

    EXPECT_EQ(run.summary.stage, "b");
    EXPECT_EQ(run.summary.stageNumber, 2);
    EXPECT_EQ(run.summary.screen, "prompt");
    EXPECT_EQ(run.summary.stagesCleared, 1);
    EXPECT_EQ(run.summary.coins, 3) << "the coins run on into the next stage";
    ASSERT_EQ(run.summary.watched.size(), 1u);
    EXPECT_EQ(run.summary.watched[0].position.z, 2.0f) << "b's runner, at its start";
}

TEST_F(StageFlowTest, AStageOutsideTheListLeadsToTheListsFirst) {
    app::SessionPlan plan = Plan({{"a", {}}, {"b", {}}, {"extra", {}}});
    plan.list = app::StageList({{"a", 1.0f}, {"b", 1.0f}});
    plan.first = "extra";
    const std::string timeline = std::string(kTapAt0_5) +
                                 R"({"t": 4.5, "event": "pointerDown", "x": 100, "y": 100}
{"t": 4.6, "event": "pointerUp", "x": 100, "y": 100}
)";
    const Run run = Play(plan, timeline, 5.0);
    EXPECT_EQ(run.screens, (std::vector<std::string>{"extra:prompt", "extra:running",
                                                     "extra:cleared", "a:prompt"}));
    EXPECT_EQ(run.summary.stageNumber, 1);
}

// Outside the list a boss finale sets the clear screen's time; one that never shows its confetti
// still clears, at the longest a finale may take.
TEST_F(StageFlowTest, AFinaleOutsideTheListThatNeverCelebratesStillClears) {
    app::SessionPlan plan = Plan({{"a", {}}, {"extra", {true, 0.0f, 0, true}}});
    plan.list = app::StageList({{"a", 1.0f}});
    plan.first = "extra";
    const Run run = Play(plan, kTapAt0_5, 36.0);
    EXPECT_EQ(run.screens,
              (std::vector<std::string>{"extra:prompt", "extra:running", "extra:cleared"}));
    ASSERT_EQ(run.times.size(), 3u);
    ASSERT_TRUE(run.events.contains("EventName_OnFinished"));
    EXPECT_NEAR(run.times[2] - run.events.at("EventName_OnFinished"),
                app::StageFlow::kFinaleLongestSeconds, 1.0 / 60 + 1e-6);
}

TEST_F(StageFlowTest, AFallFailsTheRunAndATapRetriesIt) {
    const std::string timeline =
        std::string(R"({"t": 0.2, "event": "pointerDown", "x": 540, "y": 900}
{"t": 0.3, "event": "pointerUp", "x": 540, "y": 900}
{"t": 2.5, "event": "pointerDown", "x": 540, "y": 900}
{"t": 2.6, "event": "pointerUp", "x": 540, "y": 900}
)");
    const Run run = Play(Plan({{"a", {true, 10.0f, 2}}}), timeline, 3.0);
    EXPECT_EQ(run.screens,
              (std::vector<std::string>{"a:prompt", "a:running", "a:failed", "a:prompt"}));
    ASSERT_EQ(run.times.size(), 4u);
    EXPECT_NEAR(run.times[2], 0.2 + 1.0, 0.1) << "a second after it started to fall";
    EXPECT_TRUE(Saw(run, "Fell off the road"));
    EXPECT_TRUE(Saw(run, "Tap to retry"));
    EXPECT_EQ(run.summary.screen, "prompt");
    EXPECT_EQ(run.summary.stagesCleared, 0);
    EXPECT_EQ(run.summary.coins, 4) << "the first run's coins are kept through the retry";
    EXPECT_EQ(run.summary.watched[0].position, Vec3(10, 0, 2)) << "back at the start, waiting";
}

TEST_F(StageFlowTest, ReturnActsOnEveryScreenAndRRestartsAtAnyTime) {
    const std::string timeline = R"({"t": 0.2, "event": "keyDown", "key": "Return"}
{"t": 0.3, "event": "keyUp", "key": "Return"}
{"t": 1.0, "event": "keyDown", "key": "R"}
{"t": 1.1, "event": "keyUp", "key": "R"}
{"t": 1.5, "event": "keyDown", "key": "Return"}
{"t": 1.6, "event": "keyUp", "key": "Return"}
{"t": 5.0, "event": "keyDown", "key": "Return"}
{"t": 5.1, "event": "keyUp", "key": "Return"}
)";
    const Run run = Play(Plan({{"a", {true, 0.0f, 0}}, {"b", {true, 0.0f, 0}}}), timeline, 5.5);
    EXPECT_EQ(run.screens, (std::vector<std::string>{"a:prompt", "a:running", "a:prompt",
                                                     "a:running", "a:cleared", "b:prompt"}));
    ASSERT_EQ(run.times.size(), 6u);
    EXPECT_NEAR(run.times[2], 1.0, 0.05) << "R restarted the run";
    EXPECT_EQ(run.summary.stagesCleared, 1);
}

TEST_F(StageFlowTest, ADragThatStartsOnThePromptIsATapToStartAndSteersAtOnce) {
    // The press starts the run; the same finger then drags right: the runner moves right.
    const std::string timeline = R"({"t": 0.2, "event": "pointerDown", "x": 540, "y": 900}
{"t": 0.5, "event": "pointerMove", "x": 640, "y": 900}
{"t": 0.8, "event": "pointerUp", "x": 640, "y": 900}
)";
    const Run run = Play(Plan({{"a", {true, 0.0f, 0}}}), timeline, 1.0);
    EXPECT_EQ(run.screens, (std::vector<std::string>{"a:prompt", "a:running"}));
    // 100 pixels of a 1080-pixel screen are 17.5 * 100 / 1080 world units.
    EXPECT_NEAR(run.summary.watched[0].position.x, 17.5f * 100.0f / 1080.0f, 0.05f);
}

TEST_F(StageFlowTest, TheShippedStagesFollowOneAnotherAndLeaveNothingBehindThem) {
    const auto content = std::filesystem::path(__FILE__).parent_path() / "../../content";
    std::string error;
    auto plan = app::PlanForStage(content / "stages/first-run.stage.json", error);
    ASSERT_TRUE(plan) << error;
    // A tap starts the first stage, a tap on its clear screen opens the second (the stage items), R
    // retries it twice.
    const Run run = Play(*plan, R"({"t": 0.5, "event": "pointerDown", "x": 540, "y": 900}
{"t": 0.6, "event": "pointerUp", "x": 540, "y": 900}
{"t": 17.0, "event": "pointerDown", "x": 540, "y": 900}
{"t": 17.1, "event": "pointerUp", "x": 540, "y": 900}
{"t": 17.5, "event": "keyDown", "key": "R"}
{"t": 17.6, "event": "keyUp", "key": "R"}
{"t": 18.0, "event": "keyDown", "key": "R"}
{"t": 18.1, "event": "keyUp", "key": "R"}
)",
                         18.5);
    EXPECT_EQ(run.screens, (std::vector<std::string>{
                               "first-run.stage.json:prompt", "first-run.stage.json:running",
                               "first-run.stage.json:cleared", "items.stage.json:prompt",
                               "items.stage.json:prompt", "items.stage.json:prompt"}));
    EXPECT_EQ(run.summary.stagesCleared, 1);
    // Each build of a stage replaces the assets of the one before: as many after the retries as
    // after the first build.
    std::vector<std::size_t> assets;
    for (std::size_t i = 0; i < run.screens.size(); ++i) {
        if (run.screens[i] == "items.stage.json:prompt") {
            assets.push_back(run.assetsAt.at(run.times[i]));
        }
    }
    ASSERT_EQ(assets.size(), 3u);
    EXPECT_EQ(assets[1], assets[0]);
    EXPECT_EQ(assets[2], assets[0]);
}

}  // namespace
