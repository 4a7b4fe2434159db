/*
 * Tests the two counters, power and coins: their limits, their change events and, for coins, what
 * reaches the persistent store. Listeners are bound to a ChangeLog, and the recorded pairs are
 * compared with the expected history, so a missing, extra or misordered event fails. The last coin
 * test starts this test binary again as a child process to prove that the count survives a real
 * shutdown.
 */
#include "engine/core/Event.h"
#include "engine/store/PersistentStore.h"
#include "game/core/CharacterPowerManager.h"
#include "game/core/CoinManager.h"
#include "support/ChildProcess.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

using game::CharacterPowerManager;
using game::CoinManager;

namespace {

// Records each event as a (current, previous) pair in order of arrival; it must outlive the events
// raised while it is bound.
template <class T>
struct ChangeLog {
    std::vector<std::pair<T, T>> changes;
    void On(T current, T previous) { changes.emplace_back(current, previous); }
};

TEST(PowerTest, StartsAtInitialPowerAndClampsThroughAddAndLose) {
    testing_support::TestContext context;
    CharacterPowerManager* power = CharacterPowerManager::Instance();
    EXPECT_FLOAT_EQ(power->CurrentPower(), 0.2f);
    ChangeLog<float> log;
    power->OnPowerChanged().AddListener(
        engine::Listener<float, float>::Bind(&log, &ChangeLog<float>::On));

    // 0.2 goes to 0.8, then 0.8 + 0.5 is clamped to 1. The two calls after that leave the value at
    // 1 and raise nothing, so the log holds four entries, not six.
    power->SetCurrentPower(0.8f);
    power->AddPower(0.5f);
    power->AddPower(0.5f);  // already 1: no event
    power->SetCurrentPower(1.0f);
    power->LosePower(1.7f);
    power->ResetToInitialPower();
    EXPECT_EQ(log.changes, (std::vector<std::pair<float, float>>{
                               {0.8f, 0.2f}, {1.0f, 0.8f}, {0.0f, 1.0f}, {0.2f, 0.0f}}));
    power->SetCurrentPower(-3.0f);
    EXPECT_FLOAT_EQ(power->CurrentPower(), -3.0f) << "the property itself does not clamp";
}

TEST(CoinTest, CountsChangesAndSavesOnlyWhereAsked) {
    testing_support::TestContext context;
    auto& store = engine::PersistentStore::Current();
    // The store is filled before the first Instance call, because the service reads its count when
    // it is created.
    store.SetInt(CoinManager::PREFS_KEY_COIN, 3);
    CoinManager* coins = CoinManager::Instance();
    EXPECT_EQ(coins->CurrentCoin(), 3);
    ChangeLog<int> log;
    coins->OnCoinChanged().AddListener(engine::Listener<int, int>::Bind(&log, &ChangeLog<int>::On));

    // 3 - 10 stops at 0 rather than going negative, so the log shows {0, 3}, and earning 7 then
    // starts from 0.
    coins->Pay(10);
    coins->Earn(7);
    EXPECT_EQ(log.changes, (std::vector<std::pair<int, int>>{{0, 3}, {7, 0}}));
    EXPECT_EQ(store.GetInt(CoinManager::PREFS_KEY_COIN), 3) << "Earn and Pay do not save";

    // Adds 100 to the 7 coins and, unlike Earn, saves at once.
    coins->AddTenHundredOfCoin();
    EXPECT_EQ(store.GetInt(CoinManager::PREFS_KEY_COIN), 107);
    coins->AddTenThousandsOfCoin();
    EXPECT_EQ(coins->CurrentCoin(), 10107);
    coins->ResetCoin();
    EXPECT_EQ(store.GetInt(CoinManager::PREFS_KEY_COIN), 0);

    coins->Earn(5);
    engine::Destroy(coins);
    // Destroy is carried out during the step, so the save can be checked only after it.
    context.Step();
    EXPECT_EQ(store.GetInt(CoinManager::PREFS_KEY_COIN), 5) << "destruction saves";
    EXPECT_EQ(CoinManager::Instance()->CurrentCoin(), 5) << "a new service restores";
}

TEST(CoinTest, CountSaturatesInsteadOfWrapping) {
    testing_support::TestContext context;
    CoinManager* coins = CoinManager::Instance();
    coins->Earn(INT32_MAX);
    coins->Earn(10);
    EXPECT_EQ(coins->CurrentCoin(), INT32_MAX);
    // INT32_MIN has no positive int32 counterpart, so paying it must not be done by plain
    // negation. The count stays at its maximum.
    coins->Pay(INT32_MIN);
    EXPECT_EQ(coins->CurrentCoin(), INT32_MAX);
    coins->Pay(INT32_MAX);
    EXPECT_EQ(coins->CurrentCoin(), 0);
}

TEST(CoinTest, PriceFormatGroupsDigits) {
    const std::pair<int, const char*> cases[] = {{0, "0"},          {999, "999"},
                                                 {1000, "1,000"},   {1234567, "1,234,567"},
                                                 {-1234, "-1,234"}, {INT32_MIN, "-2,147,483,648"}};
    for (auto [price, text] : cases) {
        EXPECT_EQ(CoinManager::PriceFormat(price), text);
    }
}

// Carries the store path to the child; when it is unset, the child test skips itself in a normal
// run.
constexpr const char* kChildStoreVariable = "RUNNER_COIN_CHILD_STORE";

// Runs as a child process only: earns 5 coins in a real store file and exits normally.
TEST(CoinChildProcess, EarnsFiveCoinsAndShutsDown) {
    const char* file = std::getenv(kChildStoreVariable);
    if (!file) {
        GTEST_SKIP() << "runs only as the child of CoinTest.CountSurvivesANewProcess";
    }
    engine::PersistentStore::SetCurrent(engine::PersistentStore::Open(file));
    {
        // The inner scope ends the runtime, and with it the coin service, while the store is still
        // current. Clearing the store first would leave the final save without this file.
        engine::Runtime runtime;
        CoinManager::Instance()->Earn(5);
        runtime.Frame(1.0f / 60.0f);
    }
    engine::PersistentStore::SetCurrent(nullptr);
}

TEST(CoinTest, CountSurvivesANewProcess) {
    // The process id keeps test runs that overlap from sharing a folder.
    auto folder =
        std::filesystem::temp_directory_path() / ("runner-coin-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "prefs.sqlite").string();
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(
            testing_support::RunTestInChildProcess("CoinChildProcess.*", kChildStoreVariable, file),
            0);
    }
    auto store = engine::PersistentStore::Open(file);
    EXPECT_EQ(store->GetInt(CoinManager::PREFS_KEY_COIN), 10)
        << "the second process restored the first one's 5 coins and saved 10";
    // Releases the store before its file is deleted with the folder.
    store.reset();
    std::filesystem::remove_all(folder);
}

}  // namespace
