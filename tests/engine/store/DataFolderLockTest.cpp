/*
 * Checks that a data folder has one holder at a time and that a refused claim gives null and a
 * reason. The claim lasts as long as the object Acquire returns.
 */
#include "engine/store/DataFolderLock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class DataFolderLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("runner-lock-test-" + std::to_string(getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

TEST_F(DataFolderLockTest, OneClaimAtATimeUntilItIsReleased) {
    std::string error;
    auto first = engine::DataFolderLock::Acquire(folder_, error);
    ASSERT_NE(first, nullptr) << error;

    // Both claims come from this one process, so the lock has to hold within a process too, and
    // the message names our own process id.
    std::string refused;
    EXPECT_EQ(engine::DataFolderLock::Acquire(folder_, refused), nullptr);
    EXPECT_NE(refused.find("in use by another running game (process " + std::to_string(getpid())),
              std::string::npos)
        << refused;

    first.reset();
    EXPECT_NE(engine::DataFolderLock::Acquire(folder_, error), nullptr)
        << "a released folder, its lock file still there, can be claimed again: " << error;
}

TEST_F(DataFolderLockTest, AFolderThatCannotHoldFilesIsRefusedWithTheReason) {
    // A plain file in place of the folder makes the claim fail for root as well, which missing
    // permissions would not.
    const fs::path file = folder_ / "plain-file";
    std::ofstream(file) << "x";
    std::string error;
    EXPECT_EQ(engine::DataFolderLock::Acquire(file, error), nullptr);
    EXPECT_NE(error.find("cannot hold files: Not a directory"), std::string::npos) << error;
}

}  // namespace
