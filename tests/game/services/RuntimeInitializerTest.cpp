/*
 * Checks that one call to InitializeBeforeSceneLoad logs its start-up lines in a fixed order,
 * creates the two service assets, records a session start and gets the social SDK initialised by
 * the next frame. The fixture swaps in an in-memory analytics sink that the tests read back
 * through a raw pointer.
 */
#include "game/services/RuntimeInitializer.h"

#include "engine/core/DataAsset.h"
#include "engine/sdk/JsonLinesAnalytics.h"
#include "engine/sdk/LocalSocialSdk.h"
#include "game/services/AdManager.h"
#include "game/services/GameAnalytics.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::TestContext;

const std::vector<std::string> kStartUpLines{
    "RuntimeInitializer::InitializeBeforeSceneLoad() called.",
    "AdManager: social SDK initialising",
    "RuntimeInitializer: AdManager",
    "RuntimeInitializer: Analytics",
};

class RuntimeInitializerTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto analytics = engine::JsonLinesAnalytics::InMemory();
        // The pointer is taken before the move, because the local smart pointer is empty
        // afterwards. It is good only while this sink stays installed, which TearDown ends.
        analytics_ = analytics.get();
        engine::AnalyticsSdk::Install(std::move(analytics));
        engine::SocialSdk::Install(nullptr);
    }
    void TearDown() override { engine::AnalyticsSdk::Install(nullptr); }

    engine::JsonLinesAnalytics* analytics_ = nullptr;
};

TEST_F(RuntimeInitializerTest, BringsUpTheServicesAndTheSdksInOrder) {
    TestContext context;
    // The whole log is compared with the expected list, so lines written while the context was
    // built must go first.
    context.log().Clear();
    game::RuntimeInitializer::InitializeBeforeSceneLoad();
    EXPECT_EQ(context.log().texts(), kStartUpLines);
    EXPECT_NE(engine::DataAssets::FindFirstOfType<game::AdManager>(), nullptr);
    EXPECT_NE(engine::DataAssets::FindFirstOfType<game::GameAnalytics>(), nullptr);
    ASSERT_EQ(analytics_->lines().size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(analytics_->lines()[0])["event"], "session_start");

    context.Step();
    EXPECT_TRUE(engine::SocialSdk::Current().IsInitialized());
    EXPECT_EQ(dynamic_cast<engine::LocalSocialSdk&>(engine::SocialSdk::Current()).appActivations(),
              1);
}

TEST_F(RuntimeInitializerTest, EachRuntimeStartsLikeAFreshLaunch) {
    for (int run = 0; run < 2; ++run) {
        TestContext context;
        context.log().Clear();
        game::RuntimeInitializer::InitializeBeforeSceneLoad();
        EXPECT_EQ(context.log().texts(), kStartUpLines) << "run " << run;
        context.Step();
    }
    // The sink is installed once in SetUp and outlasts both contexts, so one line per run adds up
    // to two.
    EXPECT_EQ(analytics_->lines().size(), 2u) << "a session each";
}

}  // namespace
