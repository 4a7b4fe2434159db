#pragma once

#include "engine/core/Log.h"
#include "engine/store/PersistentStore.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace app_tests {

// A fixture for headless runs of the app: the log kept off the console, coins in a store in
// memory, and a scratch folder for timelines, traces and data.
class HeadlessRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsoleEnabled(false);
        engine::PersistentStore::SetCurrent(engine::PersistentStore::InMemory());
    }
    void TearDown() override {
        engine::PersistentStore::SetCurrent(nullptr);
        engine::Log::SetConsoleEnabled(true);
    }

    testing_support::ScratchFolder scratch_{"runner-app-test"};
    const std::filesystem::path folder_ = scratch_.path();
};

}  // namespace app_tests
