/*
 * Runs the built game as separate processes on a data folder and checks what was saved. The tests
 * pass the folder to the demo command and judge a run by its exit status and output; the first one
 * then opens the store and compares its coins with the number of runs that succeeded. The folders
 * lie under a scratch folder that belongs to the fixture.
 */
#include "engine/store/PersistentStore.h"
#include "game/core/CoinManager.h"
#include "support/CommandLine.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using testing_support::CommandOutcome;
using testing_support::Quoted;
using testing_support::RunningCommand;

class DataFolderTest : public ::testing::Test {
protected:
    std::string Demo(const std::filesystem::path& data) const {
        return Quoted(RUNNER_EXECUTABLE) + " --data-dir " + Quoted(data) + " demo";
    }

    int StoredCoins(const std::filesystem::path& data) const {
        return engine::PersistentStore::Open(data / "prefs.sqlite")
            ->GetInt(game::CoinManager::PREFS_KEY_COIN);
    }

    testing_support::ScratchFolder scratch_{"runner-data-test"};
    // Declared after scratch_, because members are initialised in the order of their declaration
    // and this one reads its path.
    const std::filesystem::path folder_ = scratch_.path();
};

// Two games on one folder used to overwrite each other's saves. Now the second one refuses to
// start, so every coin a finished run reports is in the store.
TEST_F(DataFolderTest, TwoGamesAtOnceLoseNoCoins) {
    const std::filesystem::path data = folder_ / "data";
    constexpr int kRounds = 25;
    constexpr int kCoinsPerRun = 15;
    int finished = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Both games are started before either is waited for, so that they compete for the folder.
        RunningCommand first(Demo(data));
        RunningCommand second(Demo(data));
        for (CommandOutcome outcome : {first.Finish(), second.Finish()}) {
            if (outcome.status == 0) {
                ++finished;
                EXPECT_NE(outcome.output.find("coins saved"), std::string::npos) << outcome.output;
            } else {
                EXPECT_EQ(outcome.status, 1);
                EXPECT_NE(outcome.output.find("is in use by another running game"),
                          std::string::npos)
                    << outcome.output;
            }
        }
    }
    EXPECT_GE(finished, kRounds) << "at least one game of each pair ran";
    // Read once both games of the last pair have ended. With one refusal in each pair the total is
    // 25 * 15 = 375; a pair that did not overlap adds a second run, so the runs are counted and
    // not assumed.
    EXPECT_EQ(StoredCoins(data), finished * kCoinsPerRun);
}

TEST_F(DataFolderTest, AFolderThatIsAFileFailsTheSaveLoudly) {
    const std::filesystem::path notAFolder = folder_ / "file";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // game starts.
    std::ofstream(notAFolder) << "x";
    const CommandOutcome outcome = testing_support::RunCommand(Demo(notAFolder));
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.output.find("cannot hold files"), std::string::npos) << outcome.output;
    EXPECT_EQ(outcome.output.find("coins saved"), std::string::npos) << outcome.output;
}

}  // namespace
