/*
 * Checks that app::StageReload notices a saved stage file and rebuilds the running
 * app::GameSession from it, and that a bad save leaves or brings back the last good stage. The
 * fixture copies a stage to a temporary folder, starts a runtime and a session on it, and wraps
 * the stage loader so that a test can make builds fail. Its tests poll once before saving, because
 * the first poll only takes note of the file and reports Unchanged. After that they save, poll and
 * run frames to see which speed the runner has.
 */
#include "app/GameSession.h"
#include "app/StageReload.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/store/ContentFolder.h"
#include "engine/store/PersistentStore.h"
#include "game/runner/RunCharacterController.h"
#include "game/services/RuntimeInitializer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

namespace fs = std::filesystem;
const fs::path kHere = fs::path(__FILE__).parent_path();

// A file that cannot be opened gives an empty string, not an error.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class StageReloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsoleEnabled(false);
        engine::PersistentStore::SetCurrent(engine::PersistentStore::InMemory());
        // The test's name is part of the folder's, so tests of this fixture do not share a stage
        // file.
        folder_ = fs::temp_directory_path() /
                  ("stage-reload-test-" +
                   std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
        stage_ = folder_ / "road.stage.json";
        original_ = ReadText(kHere / "playtest" / "empty-road.stage.json");
        Save(original_);
        runtime_ = std::make_unique<engine::Runtime>();
        game::RuntimeInitializer::InitializeBeforeSceneLoad();
        session_ = std::make_unique<app::GameSession>(
            app::StageList::Single(stage_), stage_,
            [this, load = app::StageFileLoader()](const fs::path& file, std::string& error) {
                // Counts down per build, not per save. With 1 the new stage fails and the old one
                // can be rebuilt; with 2 both fail.
                if (failingBuilds_ > 0) {
                    --failingBuilds_;
                    error = "the builder gave up on " + file.filename().string();
                    return false;
                }
                return load(file, error);
            });
        std::string error;
        ASSERT_TRUE(session_->Begin(error)) << error;
    }

    // Takes things down in the reverse of the order SetUp made them, with the session gone before
    // the runtime it plays in.
    void TearDown() override {
        session_.reset();
        runtime_.reset();
        fs::remove_all(folder_);
        engine::PersistentStore::SetCurrent(nullptr);
        engine::Log::SetConsoleEnabled(true);
    }

    // Writes the stage with a later time than before, as an editor's save would.
    void Save(const std::string& text) {
        // The temporary stream closes here, before the time is set below; a later close could put
        // the current time back.
        std::ofstream(stage_, std::ios::trunc) << text;
        // Successive saves are dated 2 s, 4 s, 6 s and so on ahead of the clock, so two saves
        // within one clock tick still get different times.
        saves_ += 2;
        fs::last_write_time(stage_,
                            fs::file_time_type::clock::now() + std::chrono::seconds(saves_));
    }

    // Taps past the start prompt and runs for `seconds`.
    void Run(double seconds) {
        // The press needs a frame of its own to be seen before the release, so Run(1.0) plays 61
        // frames, not 60.
        engine::InputDevice::PressKey(engine::KeyCode::Return);
        runtime_->Frame(1.0f / 60.0f);
        engine::InputDevice::ReleaseKey(engine::KeyCode::Return);
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0); ++frame) {
            runtime_->Frame(1.0f / 60.0f);
        }
    }

    // Gives -1 when the scene has no runner, which cannot be mistaken for a place on the course,
    // as the runner starts at z = 2 and runs forward.
    float RunnerZ() const {
        auto* runner = engine::FindObjectOfType<game::RunCharacterController>();
        return runner ? runner->transform()->position().z : -1.0f;
    }

    // Pastes the argument in as raw JSON, so it may be a number, a quoted string or a value
    // followed by another field. The original must contain "speed": 6 spelt exactly so, or replace
    // throws std::out_of_range.
    std::string WithSpeed(const std::string& speed) const {
        std::string text = original_;
        const std::string field = R"("speed": 6)";
        text.replace(text.find(field), field.size(), R"("speed": )" + speed);
        return text;
    }

    fs::path folder_;
    fs::path stage_;
    std::string original_;
    int saves_ = 0;
    // Builds still to fail after the check passed, as when a file changes again in between.
    int failingBuilds_ = 0;
    // Declared before session_, so that the session is destroyed first even without TearDown.
    std::unique_ptr<engine::Runtime> runtime_;
    std::unique_ptr<app::GameSession> session_;
};

TEST_F(StageReloadTest, ASavedFieldChangesTheNextRun) {
    app::StageReload reload(false);
    EXPECT_EQ(reload.Poll(*session_), app::StageReload::Outcome::Unchanged) << "first look";
    Run(1.0);
    const float before = RunnerZ() - 2.0f;
    EXPECT_NEAR(before, 6.0f, 0.7f);
    EXPECT_EQ(reload.Poll(*session_), app::StageReload::Outcome::Unchanged);

    Save(WithSpeed("12"));
    EXPECT_EQ(reload.Poll(*session_), app::StageReload::Outcome::Reloaded);
    // One build from Begin in SetUp and one from the reload.
    EXPECT_EQ(session_->builds(), 2);
    EXPECT_EQ(session_->screen(), app::StageFlow::Screen::Prompt) << "the run starts again";
    EXPECT_FLOAT_EQ(RunnerZ(), 2.0f);
    Run(1.0);
    EXPECT_NEAR(RunnerZ() - 2.0f, 2.0f * before, 1.0f) << "twice the speed";
    EXPECT_TRUE(reload.errors().empty());
}

TEST_F(StageReloadTest, ABrokenSaveKeepsTheLastGoodStageAndReportsTheError) {
    app::StageReload reload(false);
    reload.Poll(*session_);
    Run(0.5);
    const float before = RunnerZ();
    struct Case {
        const char* what;
        std::string text;
        const char* finding;
    };
    for (const Case& c :
         {Case{"malformed", original_.substr(0, original_.size() / 2), "road.stage.json:"},
          Case{"a value out of kind", WithSpeed("\"fast\""), "speed"},
          Case{"an unknown field", WithSpeed("6, \"sped\": 7"), "sped"}}) {
        SCOPED_TRACE(c.what);
        Save(c.text);
        EXPECT_EQ(reload.Poll(*session_), app::StageReload::Outcome::Refused);
        EXPECT_NE(reload.errors().find(c.finding), std::string::npos) << reload.errors();
        // A refused save never reaches the session: there is no second build, and the run carries
        // on where it was.
        EXPECT_EQ(session_->builds(), 1);
        EXPECT_EQ(session_->screen(), app::StageFlow::Screen::Running);
        EXPECT_EQ(reload.Poll(*session_), app::StageReload::Outcome::Unchanged)
            << "refused once per save";
    }
    // Steps frames directly, since Run would press Return in the middle of the run. Half a second
    // at 6 units per second is about 3 units, above the 2 asked for.
    for (int frame = 0; frame < 30; ++frame) {
        runtime_->Frame(1.0f / 60.0f);
    }
    EXPECT_GT(RunnerZ(), before + 2.0f) << "the old stage runs on";
    // Going back to the text the session began with still counts as a new save, and it clears the
    // errors.
    Save(original_);
    EXPECT_EQ(reload.Poll(*session_), app::StageReload::Outcome::Reloaded);
    EXPECT_TRUE(reload.errors().empty());
}

TEST_F(StageReloadTest, ACheckedSaveThatFailsToBuildBringsTheLastGoodStageBack) {
    app::StageReload reload(false);
    reload.Poll(*session_);
    Save(WithSpeed("12"));
    // The save's own build uses up this failure, so the one that restores the old stage succeeds.
    failingBuilds_ = 1;
    EXPECT_EQ(reload.Poll(*session_), app::StageReload::Outcome::Failed);
    EXPECT_NE(reload.errors().find("the builder gave up on road.stage.json"), std::string::npos)
        << reload.errors();
    EXPECT_TRUE(session_->error().empty()) << "the game goes on";
    EXPECT_EQ(session_->screen(), app::StageFlow::Screen::Prompt) << "its run starts anew";
    EXPECT_EQ(session_->stage(), stage_);
    Run(1.0);
    // The file still says 12 at this point, so a speed of 6 shows that the restored stage does not
    // come from the file as it now stands.
    EXPECT_NEAR(RunnerZ() - 2.0f, 6.0f, 0.7f) << "the last good speed";
    EXPECT_EQ(reload.Poll(*session_), app::StageReload::Outcome::Unchanged);

    // Nothing to bring back: the scene stays empty until a save loads.
    Save(WithSpeed("9"));
    failingBuilds_ = 2;
    EXPECT_EQ(reload.Poll(*session_), app::StageReload::Outcome::Failed);
    EXPECT_EQ(RunnerZ(), -1.0f) << "no runner";
    Save(WithSpeed("12"));
    EXPECT_EQ(reload.Poll(*session_), app::StageReload::Outcome::Reloaded);
    EXPECT_TRUE(reload.errors().empty());
    Run(1.0);
    EXPECT_NEAR(RunnerZ() - 2.0f, 12.0f, 1.0f);
}

TEST_F(StageReloadTest, KeepPlacePutsTheNewRunnerAsFarAlongTheCourse) {
    app::StageReload reload(true);
    reload.Poll(*session_);
    Run(2.0);
    const float before = RunnerZ();
    // Two seconds at 6 from z = 2 reach about 14. Being this far on means that a runner put back
    // at the start could not pass the check below.
    ASSERT_GT(before, 12.0f);
    Save(WithSpeed("7"));
    EXPECT_EQ(reload.Poll(*session_), app::StageReload::Outcome::Reloaded);
    // No frame runs between the reload and this check, so the place comes from the reload itself.
    EXPECT_NEAR(RunnerZ(), before, 0.2f);
}

TEST(StageFilesTest, AStageIsWatchedWithTheTemplatesItIncludes) {
    const fs::path stage = kHere / "../../content/stages/course.stage.json";
    const auto files = app::StageFiles(stage);
    // The stage comes first, then the template it includes, then the template's own include.
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0], stage);
    EXPECT_EQ(files[1].filename(), "stage-items.stage.json");
    EXPECT_EQ(files[2].filename(), "humanoid-ragdoll.stage.json") << "what the template includes";
    EXPECT_EQ(app::StageFiles(kHere / "no-such.stage.json").size(), 1u)
        << "a missing file is still watched, so that its creation is seen";
}

}  // namespace
