/*
 * Plays stages through the game's own events and checks what the analytics SDK records, using an
 * SDK that keeps its JSON lines in memory. Starts and explicit failures are calls on
 * GameAnalytics, while clears, defeats and coins arrive through EventManager and CoinManager. A
 * started stage takes the first outcome it gets, and later ones are ignored until the next start.
 */
#include "game/services/GameAnalytics.h"

#include "engine/sdk/JsonLinesAnalytics.h"
#include "game/core/CoinManager.h"
#include "game/core/EventManager.h"
#include "game/core/EventNames.h"
#include "game/services/RuntimeInitializer.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

using game::EventManager;
using game::GameAnalytics;
using nlohmann::json;
using testing_support::TestContext;

class GameAnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto analytics = engine::JsonLinesAnalytics::InMemory();
        // AnalyticsSdk takes ownership on the next line, so this pointer holds until TearDown
        // uninstalls the SDK.
        analytics_ = analytics.get();
        engine::AnalyticsSdk::Install(std::move(analytics));
        // Must follow the installation, so that the line opening the session goes to this SDK.
        // Events() relies on that line being the first.
        game::RuntimeInitializer::InitializeBeforeSceneLoad();
    }
    void TearDown() override { engine::AnalyticsSdk::Install(nullptr); }

    // The events recorded since the session started, without time and session.
    std::vector<json> Events() const {
        std::vector<json> events;
        // Starts at 1 to pass over the session line. With no lines at all the loop does not run.
        for (std::size_t i = 1; i < analytics_->lines().size(); ++i) {
            json event = json::parse(analytics_->lines()[i]);
            event.erase("time");
            event.erase("session");
            events.push_back(event);
        }
        return events;
    }

    void Defeat() {
        // Goes out on the bus that carries an object, whereas Finish uses the one without
        // arguments. The bus is part of the event's identity, as the last test shows.
        EventManager::Instance()->TriggerEvent<engine::Object*>(game::EventNames::OnPlayerDefeated,
                                                                nullptr);
    }
    void Finish() { EventManager::Instance()->TriggerEvent(game::EventNames::OnFinished); }

    TestContext context_;
    engine::JsonLinesAnalytics* analytics_ = nullptr;
};

TEST_F(GameAnalyticsTest, AStageRecordsItsStartItsCoinsAndItsFirstOutcome) {
    // Coins gained before a stage are recorded without a stage name and do not count towards the
    // stage's own coins.
    game::CoinManager::Instance()->SetCurrentCoin(40);
    GameAnalytics::Instance()->StageStarted("first-run");
    context_.Simulate(2.0f);
    game::CoinManager::Instance()->Earn(1);
    game::CoinManager::Instance()->Earn(5);
    game::CoinManager::Instance()->Pay(3);
    context_.Simulate(1.0f);
    Finish();
    Finish();
    // The stage already has its outcome, so neither the second finish nor this defeat is recorded.
    Defeat();

    const std::vector<json> events = Events();
    ASSERT_EQ(events.size(), 5u) << analytics_->lines().back();
    EXPECT_EQ(events[0], json::parse(R"({"event":"coins_earned","amount":40,"total":40})"));
    EXPECT_EQ(events[1], json::parse(R"({"event":"stage_start","stage":"first-run"})"));
    EXPECT_EQ(events[2],
              json::parse(R"({"event":"coins_earned","stage":"first-run","amount":1,"total":41})"));
    EXPECT_EQ(events[3],
              json::parse(R"({"event":"coins_earned","stage":"first-run","amount":5,"total":46})"));
    EXPECT_EQ(events[4]["event"], "stage_clear");
    EXPECT_EQ(events[4]["stage"], "first-run");
    // 1 + 5 earned during the stage. The 3 paid are not subtracted and leave no event, and the 40
    // from before are left out.
    EXPECT_EQ(events[4]["coins"], 6);
    // 2 + 1 simulated seconds, give or take a frame.
    EXPECT_NEAR(events[4]["seconds"].get<double>(), 3.0, 1.0 / 60.0);
}

TEST_F(GameAnalyticsTest, ADefeatOrAFailureTheGameSeesEndsTheStageAndEachStartGetsOneOutcome) {
    Finish();
    EXPECT_TRUE(Events().empty()) << "no stage started, nothing to clear";

    GameAnalytics::Instance()->StageStarted("zombie");
    Defeat();
    Defeat();
    GameAnalytics::Instance()->StageStarted("zombie");
    Finish();
    GameAnalytics::Instance()->StageFailed();
    GameAnalytics::Instance()->StageStarted("first-run");
    GameAnalytics::Instance()->StageFailed();
    Defeat();

    std::vector<std::string> names;
    for (const json& event : Events()) {
        names.push_back(event["event"].get<std::string>() + " " +
                        event["stage"].get<std::string>());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"stage_start zombie", "stage_fail zombie",
                                               "stage_start zombie", "stage_clear zombie",
                                               "stage_start first-run", "stage_fail first-run"}));
    // Coins are reported for a failed stage too, as 0 when none were earned.
    EXPECT_EQ(Events()[1]["coins"], 0);
}

TEST_F(GameAnalyticsTest, AFinishOnAnotherBusOrUnderAnotherNameIsNoOutcome) {
    GameAnalytics::Instance()->StageStarted("first-run");
    // The right name on the wrong bus, and the next line does the same the other way round.
    EventManager::Instance()->TriggerEvent(game::EventNames::OnPlayerDefeated);
    EventManager::Instance()->TriggerEvent<engine::Object*>(game::EventNames::OnFinished, nullptr);
    EventManager::Instance()->TriggerEvent(game::EventNames::OnStageBonusEnded);
    // Only the stage start.
    EXPECT_EQ(Events().size(), 1u);
}

}  // namespace
