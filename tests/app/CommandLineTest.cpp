/*
 * Tests the game's command line from outside: each test runs the built program through the shell
 * and judges it by its exit status, its output and the files it leaves. The fixture supplies a
 * scratch folder and a command prefix that makes it the working directory, so a relative name such
 * as shot.png lands there and can be looked for. Nothing of the program is called directly.
 */
#include "support/CommandLine.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using testing_support::Occurrences;
using testing_support::Quoted;
using testing_support::RunCommand;

class CommandLineTest : public ::testing::Test {
protected:
    // The game binary with its content and no display or sound device, in the test's folder.
    std::string Runner(const std::string& environment = "") const {
        // The variables are removed first and `environment` comes after, so a test can set
        // RUNNER_DATA_DIR again while a value inherited from the caller's shell has no effect. The
        // text goes into the command as it is, so paths in it must already be quoted.
        return "cd " + Quoted(folder_) +
               " && env -u DISPLAY -u WAYLAND_DISPLAY -u RUNNER_DATA_DIR " + environment +
               " RUNNER_CONTENT_DIR=" + Quoted(kSource / "content") + " SDL_AUDIODRIVER=dummy " +
               Quoted(RUNNER_EXECUTABLE);
    }
    std::filesystem::path Write(const std::string& name, const std::string& text) const {
        const auto file = folder_ / name;
        // The unnamed stream closes at the end of the statement, so the text is on disk before a
        // command reads it.
        std::ofstream(file) << text;
        return file;
    }

    // Members are initialised in the order they are declared: kSource must stay ahead of kStage,
    // and scratch_ ahead of folder_, as each is used to build the other.
    const std::filesystem::path kSource{RUNNER_SOURCE_DIR};
    const std::filesystem::path kStage = kSource / "content/stages/first-run.stage.json";
    testing_support::ScratchFolder scratch_{"runner-cli-test"};
    const std::filesystem::path folder_ = scratch_.path();
};

TEST_F(CommandLineTest, TheDataFolderIsTheSameNamedBeforeOrAfterTheCommandOrByTheEnvironment) {
    // A data folder given any of these ways is where the coin service saves its count.
    struct Case {
        const char* how;
        std::string command;
        std::filesystem::path folder;
    };
    // Each way has a folder of its own, so a file left by one case cannot make the next one pass.
    const Case cases[] = {
        {"before",
         Runner() + " --data-dir " + Quoted(folder_ / "a") + " simulate " + Quoted(kStage) +
             " --seconds 0.5",
         folder_ / "a"},
        {"after",
         Runner() + " simulate " + Quoted(kStage) + " --seconds 0.5 --data-dir " +
             Quoted(folder_ / "b"),
         folder_ / "b"},
        {"environment",
         Runner("RUNNER_DATA_DIR=" + Quoted(folder_ / "c")) + " simulate " + Quoted(kStage) +
             " --seconds 0.5",
         folder_ / "c"},
    };
    for (const Case& c : cases) {
        const testing_support::CommandOutcome run = RunCommand(c.command);
        ASSERT_EQ(run.status, 0) << c.how << ": " << run.output;
        EXPECT_TRUE(std::filesystem::exists(c.folder / "prefs.sqlite")) << c.how;
    }
    const testing_support::CommandOutcome plain =
        RunCommand(Runner() + " simulate " + Quoted(kStage) + " --seconds 0.5");
    ASSERT_EQ(plain.status, 0) << plain.output;
    // The working directory is where a stray save file would appear; the earlier runs wrote into
    // the subfolders a, b and c, which this check does not look at.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "prefs.sqlite"))
        << "without a data folder, simulate keeps its coins in memory";
}

TEST_F(CommandLineTest, AScreenshotIsWrittenOnlyAsAPng) {
    // The last name contains .png without ending in it, so a search for the extension anywhere in
    // the name would not be enough.
    for (const char* name : {"shot.jpg", "shot", "shot.png.txt"}) {
        const testing_support::CommandOutcome run =
            RunCommand(Runner() + " screenshot " + Quoted(kStage) + " --at 0.1 --out " + name);
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_NE(run.output.find("ending in .png"), std::string::npos) << run.output;
        EXPECT_FALSE(std::filesystem::exists(folder_ / name));
    }
}

TEST_F(CommandLineTest, TimesThatAreNotFiniteAndAboveZeroAreRefusedBeforeAnythingRuns) {
    for (const std::string option :
         {" simulate STAGE --seconds", " play STAGE --seconds", " playtest STAGE --seconds",
          " screenshot STAGE --out shot.png --at"}) {
        // The values fail in different ways: nan is neither above nor below 0, 1e400 is too large
        // for a double, and 2s begins with a valid number but has text left over.
        for (const char* value : {"nan", "inf", "-inf", "-1", "0", "1e400", "2s"}) {
            std::string command = option;
            // STAGE is a placeholder for the quoted path, and 5 is its length. Each option text
            // ends with the flag under test, so the value can simply be appended.
            command.replace(command.find("STAGE"), 5, Quoted(kStage));
            const testing_support::CommandOutcome run =
                RunCommand(Runner() + command + " " + value);
            SCOPED_TRACE(command + " " + value + ":\n" + run.output);
            EXPECT_NE(run.status, 0);
            // Exactly one match is wanted: none would mean that the run failed for some other
            // reason, two that the message was repeated.
            EXPECT_EQ(Occurrences(run.output,
                                  std::string("expected a finite number above 0, got ") + value),
                      1);
            EXPECT_FALSE(std::filesystem::exists(folder_ / "shot.png"));
        }
    }
}

TEST_F(CommandLineTest, AStageErrorIsPrintedOnce) {
    const auto stage = Write("broken.stage.json",
                             R"({"objects": [{"name": "A", "components": [
                                 {"type": "BoxCollider", "sise": [1, 1, 1]}]}]})");
    const std::string finding =
        "unknown field 'sise'; the fields of BoxCollider are: isTrigger, "
        "center, size";
    // The time and file name given to screenshot are valid, so the misspelled field is what makes
    // all four commands fail.
    for (const std::string& command :
         {" simulate " + Quoted(stage), " play " + Quoted(stage), " lint " + Quoted(stage),
          " screenshot " + Quoted(stage) + " --at 1 --out shot.png"}) {
        const testing_support::CommandOutcome run = RunCommand(Runner() + command);
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_EQ(Occurrences(run.output, finding), 1) << command << ":\n" << run.output;
    }
}

TEST_F(CommandLineTest, AReplayPlaysAtTheScreenSizeOfItsRecordingOrSaysWhyNot) {
    // Recorded at 540x960: a tap to start, then a drag of 60 pixels to the right, which moves the
    // runner 17.5 * 60 / 540 units sideways at that width and half as far at twice the width.
    const auto recording =
        Write("run.jsonl", R"({"t": 0, "event": "screen", "width": 540, "height": 960}
{"t": 0.2, "event": "pointerDown", "x": 270, "y": 300}
{"t": 0.3, "event": "pointerUp", "x": 270, "y": 300}
{"t": 0.5, "event": "pointerDown", "x": 270, "y": 300}
{"t": 0.7, "event": "pointerMove", "x": 330, "y": 300}
{"t": 0.9, "event": "pointerUp", "x": 330, "y": 300}
)");
    // The last event comes at 0.9 s; running to 1.5 s leaves time for the sideways move to finish
    // before the position is read.
    const std::string replay = Runner() + " simulate " + Quoted(kStage) + " --timeline " +
                               Quoted(recording) + " --seconds 1.5 --watch Player";
    // The first run names no screen size and must take it from the recording, which is why its
    // result has to equal that of the second.
    const testing_support::CommandOutcome own = RunCommand(replay);
    const testing_support::CommandOutcome same = RunCommand(replay + " --screen 540x960");
    const testing_support::CommandOutcome larger = RunCommand(replay + " --screen 1080x1920");
    for (const auto* run : {&own, &same, &larger}) {
        ASSERT_EQ(run->status, 0) << run->output;
    }
    const std::string player = testing_support::LineStartingWith(own.output, "Player: position");
    // 17.5 * 60 / 540 is 1.944 to three places. At a width of 1080 the same drag gives 0.972, so
    // the larger run has to print a different line.
    EXPECT_NE(player.find("position (1.944,"), std::string::npos) << player;
    EXPECT_EQ(testing_support::LineStartingWith(same.output, "Player: position"), player);
    // A replay at the recorded size carries no remark about sizes; the larger one must name both.
    EXPECT_EQ(own.output.find("recorded at"), std::string::npos) << own.output;
    EXPECT_NE(testing_support::LineStartingWith(larger.output, "Player: position"), player);
    EXPECT_NE(larger.output.find("the timeline was recorded at 540x960 and plays at 1080x1920"),
              std::string::npos)
        << larger.output;
}

TEST_F(CommandLineTest, ComponentsListsEveryTypeWithItsFields) {
    const testing_support::CommandOutcome text = RunCommand(Runner() + " components");
    ASSERT_EQ(text.status, 0) << text.output;
    // One entry stands as a sample of the layout: the type's name, then a field indented by two
    // spaces with its type and default. Changing that default means changing this text too.
    EXPECT_NE(text.output.find("GroundAnchor\n  reach: float, default 10"), std::string::npos)
        << text.output;
    const testing_support::CommandOutcome markdown =
        RunCommand(Runner() + " components --markdown");
    ASSERT_EQ(markdown.status, 0);
    EXPECT_TRUE(markdown.output.starts_with("# Components\n")) << markdown.output;
}

}  // namespace
