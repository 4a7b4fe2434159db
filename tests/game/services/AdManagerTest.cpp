/*
 * Drives the shared AdManager with show requests, ad-network notifications and social SDK
 * start-up, then compares two records: the journal, which holds what callbacks wrote, and the log,
 * which holds the manager's own lines. The show tests run through a table of requests, so both
 * kinds of advertisement meet the same expectations. The SDK tests install an SDK first, start the
 * manager, and then let initialisation end by stepping a frame or by calling the SDK's stored
 * callback. The log is cleared before each test and the SDK is uninstalled after it.
 */
#include "game/services/AdManager.h"

#include "engine/sdk/LocalSocialSdk.h"
#include "support/Recorder.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace game {

// Stands in for an attached ad network: delivers its notifications.
class AdManagerNotifications {
public:
    using Handler = std::function<void(AdManager&)>;
    struct Notification {
        // Doubles as the exact log line the manager is expected to write for this notification.
        const char* name;
        Handler deliver;
    };
    // The order matters: a test delivers these in sequence and expects the log to hold the names
    // in the same sequence. The list includes the closing of an interstitial, so delivering all of
    // it also runs the stored interstitial callback once.
    static std::vector<Notification> All() {
        return {
            {"RewardedVideoAdOpenedEvent", [](AdManager& m) { m.RewardedVideoAdOpenedEvent(); }},
            {"RewardedVideoAdClosedEvent", [](AdManager& m) { m.RewardedVideoAdClosedEvent(); }},
            {"RewardedVideoAdStartedEvent", [](AdManager& m) { m.RewardedVideoAdStartedEvent(); }},
            {"RewardedVideoAdEndedEvent", [](AdManager& m) { m.RewardedVideoAdEndedEvent(); }},
            {"InterstitialAdShowSucceededEvent",
             [](AdManager& m) { m.InterstitialAdShowSucceededEvent(); }},
            {"InterstitialAdClickedEvent", [](AdManager& m) { m.InterstitialAdClickedEvent(); }},
            {"InterstitialAdClosedEvent", [](AdManager& m) { m.InterstitialAdClosedEvent(); }},
            {"InterstitialAdReadyEvent", [](AdManager& m) { m.InterstitialAdReadyEvent(); }},
            {"InterstitialAdOpenedEvent", [](AdManager& m) { m.InterstitialAdOpenedEvent(); }},
        };
    }
    // Kept out of All() because it takes an argument and is expected to log nothing, so it would
    // upset the comparison of names with log lines.
    static void AvailabilityChanged(AdManager& manager, bool available) {
        manager.RewardedVideoAvailabilityChangedEvent(available);
    }
    static void InterstitialClosed(AdManager& manager) { manager.InterstitialAdClosedEvent(); }
};

}  // namespace game

namespace {

using game::AdManager;
using game::AdManagerNotifications;
using testing_support::Journal;
using testing_support::TestContext;

// Makes one listener per entry, so {"first", "second"} shows both that each listener ran and in
// which order. The journal is captured by reference and must outlive every run of the callback,
// including a later one set off by closing an interstitial.
AdManager::OnComplete Writing(Journal& journal, std::vector<std::string> entries) {
    AdManager::OnComplete callback;
    // Taken by non-const reference so that the string can be moved into the lambda. The lambda
    // only reads its copy, so it writes the same entry however often it runs.
    for (std::string& entry : entries) {
        callback.AddListener(engine::Listener<>::FromFunction(
            [&journal, entry = std::move(entry)] { journal.Add(entry); }));
    }
    return callback;
}

// The two show requests, which behave alike.
struct ShowRequest {
    const char* name;
    // The whole log text expected for one request, whatever the number of listeners.
    const char* line;
    std::function<void(AdManager&, AdManager::OnComplete)> show;
};

const ShowRequest kRequests[] = {
    {"rewarded video", "ShowRewardedVideo: skip showing rewarded video",
     [](AdManager& m, AdManager::OnComplete c) { m.ShowRewardedVideo(std::move(c)); }},
    {"interstitial", "ShowInterstitial: skip showing interstitial",
     [](AdManager& m, AdManager::OnComplete c) { m.ShowInterstitial(nullptr, std::move(c)); }},
};

class AdManagerTest : public ::testing::Test {
protected:
    // The context is built before SetUp runs, so clearing here drops anything logged while it was
    // being built.
    void SetUp() override { context_.log().Clear(); }
    // Runs while context_ still exists, and keeps one test's SDK from reaching the next.
    void TearDown() override { engine::SocialSdk::Install(nullptr); }

    TestContext context_;
    Journal journal_;
};

TEST_F(AdManagerTest, AShowRequestLogsAndCompletesEveryTargetBeforeItReturns) {
    for (const ShowRequest& request : kRequests) {
        journal_.Clear();
        context_.log().Clear();
        request.show(*AdManager::Instance(), Writing(journal_, {"first", "second", "third"}));
        // Written only once show has returned. Its place after the three listeners shows that they
        // ran inside the call and not in a later frame.
        journal_.Add("after the call");
        EXPECT_EQ(journal_.entries(),
                  (std::vector<std::string>{"first", "second", "third", "after the call"}))
            << request.name;
        EXPECT_EQ(context_.log().texts(), (std::vector<std::string>{request.line}));

        request.show(*AdManager::Instance(), Writing(journal_, {"again"}));
        EXPECT_EQ(journal_.entries().back(), "again") << "each request runs its own callback once";
        // Four entries from the first request plus "again". Had the second request also run the
        // first callback, there would be eight.
        EXPECT_EQ(journal_.entries().size(), 5u);
    }
}

TEST_F(AdManagerTest, AnEmptyCallbackOnlyLogsAndReplacesTheStoredOne) {
    for (const ShowRequest& request : kRequests) {
        journal_.Clear();
        context_.log().Clear();
        request.show(*AdManager::Instance(), Writing(journal_, {"stored"}));
        // A callback without listeners still counts as a request: it logs its line a second time
        // but adds nothing to the journal.
        request.show(*AdManager::Instance(), {});
        EXPECT_EQ(journal_.entries(), (std::vector<std::string>{"stored"})) << request.name;
        EXPECT_EQ(context_.log().texts(), (std::vector<std::string>{request.line, request.line}));
    }
    // Had the empty request not replaced it, closing would run the stored callback again.
    AdManagerNotifications::InterstitialClosed(*AdManager::Instance());
    // The journal was last cleared for the interstitial request, so the single entry is that
    // request's own immediate run, and closing added none.
    EXPECT_EQ(journal_.entries(), (std::vector<std::string>{"stored"}));
}

// The inner request arrives while the outer callback is still being run. It must complete in full
// and must not disturb the listeners the outer one has left: if replacing the stored callback also
// replaced the one being run, "outer's second" would be lost.
TEST_F(AdManagerTest, ACallbackMayAskForAnotherAdvertisement) {
    for (const ShowRequest& request : kRequests) {
        journal_.Clear();
        AdManager::OnComplete outer;
        outer.AddListener(engine::Listener<>::FromFunction([&] {
            journal_.Add("outer starts");
            request.show(*AdManager::Instance(), Writing(journal_, {"inner"}));
            journal_.Add("outer ends");
        }));
        outer.AddListener(
            engine::Listener<>::FromFunction([&] { journal_.Add("outer's second"); }));
        request.show(*AdManager::Instance(), std::move(outer));
        EXPECT_EQ(journal_.entries(), (std::vector<std::string>{"outer starts", "inner",
                                                                "outer ends", "outer's second"}))
            << request.name;
    }
}

TEST_F(AdManagerTest, ClosingAnInterstitialRunsTheLatestCallbackAgainAndAClosedVideoDoesNot) {
    AdManager& manager = *AdManager::Instance();
    manager.ShowInterstitial(nullptr, Writing(journal_, {"interstitial"}));
    // Requested after the interstitial on purpose: if the two kinds shared one stored callback,
    // closing the interstitial would write "video".
    manager.ShowRewardedVideo(Writing(journal_, {"video"}));
    // Both callbacks have already run once, at the request. Clearing leaves only what the
    // notifications cause.
    journal_.Clear();
    context_.log().Clear();

    for (const auto& notification : AdManagerNotifications::All()) {
        notification.deliver(manager);
    }
    AdManagerNotifications::AvailabilityChanged(manager, true);
    AdManagerNotifications::AvailabilityChanged(manager, false);

    std::vector<std::string> names;
    for (const auto& notification : AdManagerNotifications::All()) {
        names.push_back(notification.name);
    }
    EXPECT_EQ(context_.log().texts(), names) << "one line each; availability changes log nothing";
    // Nine notifications and two availability changes gave one entry, and no "video".
    EXPECT_EQ(journal_.entries(), (std::vector<std::string>{"interstitial"}));
    // A further closing writes a further entry, so running the stored callback does not use it up.
    AdManagerNotifications::InterstitialClosed(manager);
    EXPECT_EQ(journal_.entries(), (std::vector<std::string>{"interstitial", "interstitial"}));
}

TEST_F(AdManagerTest, InitInterstitialOnlyLogs) {
    AdManager::Instance()->InitInterstitial(nullptr);
    EXPECT_EQ(context_.log().texts(), (std::vector<std::string>{"InitInterstitial"}));
}

TEST_F(AdManagerTest, StartingTheManagerInitialisesTheSocialSdkWhichActivatesTheAppOnceUp) {
    auto sdk = std::make_unique<engine::LocalSocialSdk>();
    // Taken before ownership moves to SocialSdk. The object itself stays where it is, so the
    // reference holds until another SDK is installed.
    engine::LocalSocialSdk& local = *sdk;
    engine::SocialSdk::Install(std::move(sdk));

    AdManager::Instance()->InitializeManager();
    EXPECT_EQ(context_.log().texts(),
              (std::vector<std::string>{"AdManager: social SDK initialising"}));
    EXPECT_EQ(local.appActivations(), 0) << "the SDK is not up before the next frame";
    context_.Step();
    EXPECT_TRUE(local.IsInitialized());
    EXPECT_EQ(local.appActivations(), 1);

    // Already up: activation at once, and no marker line.
    context_.log().Clear();
    AdManager::Instance()->InitializeManager();
    // One activation from the first start, after the frame, and one made directly by this call.
    EXPECT_EQ(local.appActivations(), 2);
    EXPECT_TRUE(context_.log().texts().empty());
}

// An SDK whose initialisation finishes, unsuccessfully, when the test says so.
class FailingSocialSdk : public engine::SocialSdk {
public:
    // Stays false even after FinishInit, which is how the manager can tell that initialisation has
    // failed.
    bool IsInitialized() const override { return false; }
    // Keeps the callback instead of running it, so the test decides when initialisation ends.
    void Init(InitCallback onInitComplete, HideGameCallback) override {
        onInitComplete_ = std::move(onInitComplete);
    }
    void ActivateApp() override { ++activations; }
    // Needs an earlier Init, which InitializeManager makes, because there is no callback to run
    // before that.
    void FinishInit() { onInitComplete_(); }

    int activations = 0;

private:
    InitCallback onInitComplete_;
};

TEST_F(AdManagerTest, AFailedSocialSdkIsLoggedAndNotRetried) {
    auto sdk = std::make_unique<FailingSocialSdk>();
    FailingSocialSdk& failing = *sdk;
    engine::SocialSdk::Install(std::move(sdk));
    AdManager::Instance()->InitializeManager();
    // Drops the line about initialising, so what follows is the outcome alone.
    context_.log().Clear();
    failing.FinishInit();
    EXPECT_EQ(context_.log().texts(),
              (std::vector<std::string>{"AdManager: the social SDK failed to initialise"}));
    EXPECT_EQ(failing.activations, 0);
}

TEST_F(AdManagerTest, AnSdkThatFinishesAfterTheManagerIsGoneIsIgnored) {
    auto sdk = std::make_unique<FailingSocialSdk>();
    FailingSocialSdk& failing = *sdk;
    engine::SocialSdk::Install(std::move(sdk));
    AdManager::Instance()->InitializeManager();
    // The SDK still holds the callback at this point. It has to notice that its manager is gone,
    // otherwise the failure line of the previous test would appear in the log.
    AdManager::Instance()->DestroyImmediate();
    context_.log().Clear();
    failing.FinishInit();
    EXPECT_TRUE(context_.log().texts().empty());
}

}  // namespace
