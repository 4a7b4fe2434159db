/*
 * Checks when LocalSocialSdk counts as initialised and when it runs the callbacks given to Init,
 * with TestContext::Step playing the frames. The lambdas write to a Journal, so the number and the
 * order of calls are compared as one list. The SDK's state follows the running context, not the
 * object: one instance kept across several contexts has to start over in each.
 */
#include "engine/sdk/LocalSocialSdk.h"
#include "support/Recorder.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using engine::LocalSocialSdk;
using testing_support::Journal;
using testing_support::TestContext;

TEST(LocalSocialSdkTest, InitialisesAtTheStartOfTheNextFrameAndThenRunsEveryWaitingCallback) {
    TestContext context;
    LocalSocialSdk sdk;
    Journal journal;
    EXPECT_FALSE(sdk.IsInitialized());
    // Records the flag at the moment the callback runs, which shows that the SDK is marked as
    // initialised before its callbacks are called.
    sdk.Init([&] { journal.Add(sdk.IsInitialized() ? "first, initialised" : "first, not yet"); },
             nullptr);
    sdk.Init([&] { journal.Add("second"); }, nullptr);
    EXPECT_FALSE(sdk.IsInitialized()) << "Init returns before the SDK is up";
    EXPECT_TRUE(journal.entries().empty());

    context.Step();
    EXPECT_TRUE(sdk.IsInitialized());
    EXPECT_EQ(journal.entries(), (std::vector<std::string>{"first, initialised", "second"}));
    context.Step(3);
    EXPECT_EQ(journal.entries().size(), 2u) << "each callback runs once";
}

TEST(LocalSocialSdkTest, AnInitAskedForInsideACallbackCompletesAFrameLater) {
    TestContext context;
    LocalSocialSdk sdk;
    Journal journal;
    sdk.Init(
        [&] {
            journal.Add("outer");
            sdk.Init([&] { journal.Add("inner"); }, nullptr);
        },
        nullptr);
    // The inner Init is made during this step, yet its callback waits for the next one.
    context.Step();
    EXPECT_EQ(journal.entries(), (std::vector<std::string>{"outer"}));
    context.Step();
    EXPECT_EQ(journal.entries(), (std::vector<std::string>{"outer", "inner"}));
}

TEST(LocalSocialSdkTest,
     AFreshRuntimeStartsUninitialisedAndARuntimeThatEndsEarlyDropsItsCallbacks) {
    LocalSocialSdk sdk;
    Journal journal;
    {
        TestContext context;
        sdk.Init([&] { journal.Add("first runtime"); }, nullptr);
        context.Step();
        sdk.ActivateApp();
        EXPECT_TRUE(sdk.IsInitialized());
        EXPECT_EQ(sdk.appActivations(), 1);
    }
    {
        TestContext context;
        EXPECT_FALSE(sdk.IsInitialized());
        EXPECT_EQ(sdk.appActivations(), 0);
        // No step follows, so this callback is still waiting when the context ends. The next block
        // steps twice to show that it does not carry over.
        sdk.Init([&] { journal.Add("ended before its frame"); }, nullptr);
    }
    {
        TestContext context;
        context.Step(2);
        EXPECT_FALSE(sdk.IsInitialized());
    }
    EXPECT_EQ(journal.entries(), (std::vector<std::string>{"first runtime"}));
}

TEST(LocalSocialSdkTest, IsTheInstalledSdkUntilAnotherIsInstalled) {
    engine::SocialSdk::Install(nullptr);
    EXPECT_NE(dynamic_cast<LocalSocialSdk*>(&engine::SocialSdk::Current()), nullptr);
}

}  // namespace
