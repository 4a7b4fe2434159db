#include "support/CommandLine.h"
#include "support/GlDriverPreload.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using testing_support::PreloadedGlDrivers;
using testing_support::Quoted;
using testing_support::RunCommand;
using Outcome = testing_support::CommandOutcome;

std::string Line(const std::string& output, const std::string& prefix) {
    return testing_support::LineStartingWith(output, prefix);
}

class PlayCommandTest : public ::testing::Test {
protected:
    // The game binary with its content, its own data folder and no sound device. Leak checks
    // stay on; what the system's GL and D-Bus libraries keep is suppressed by name.
    std::string Runner() const {
        return "LSAN_OPTIONS=suppressions=" + Quoted(kSource / "tests/lsan-gl.supp") +
               " RUNNER_CONTENT_DIR=" + Quoted(kSource / "content") + " SDL_AUDIODRIVER=dummy " +
               Quoted(RUNNER_EXECUTABLE) + " --data-dir " + Quoted(folder_ / "data");
    }

    const std::filesystem::path kSource{RUNNER_SOURCE_DIR};
    const std::filesystem::path kStage = kSource / "content/stages/first-run.stage.json";
    testing_support::ScratchFolder scratch_{"runner-play-test"};
    const std::filesystem::path folder_ = scratch_.path();
};

TEST_F(PlayCommandTest, AWindowRunRecordedUnderXvfbIsReplayedBySimulate) {
    const auto recording = folder_ / "run.jsonl";
    // A tap starts the run; the window plays it from a timeline, as no one sits at Xvfb.
    const auto tap = folder_ / "tap.jsonl";
    std::ofstream(tap) << R"({"t": 0.2, "event": "pointerDown", "x": 540, "y": 900}
{"t": 0.3, "event": "pointerUp", "x": 540, "y": 900}
)";
    // A window that never gets to its game time (paused by a focus change, say) fails the test
    // instead of hanging it.
    const Outcome played =
        RunCommand("timeout 120 xvfb-run -a env " + PreloadedGlDrivers() + Runner() + " play " +
                   Quoted(kStage) + " --seconds 3 --timeline " + Quoted(tap) + " --record " +
                   Quoted(recording));
    ASSERT_EQ(played.status, 0) << played.output;
    EXPECT_NE(played.output.find("saved this session's input to " + recording.string()),
              std::string::npos)
        << played.output;
    const std::string playedPlayer = Line(played.output, "Player: position");
    ASSERT_FALSE(playedPlayer.empty()) << played.output;
    EXPECT_NE(playedPlayer.find("state Running"), std::string::npos) << playedPlayer;
    std::ifstream file(recording);
    std::string firstLine;
    std::string secondLine;
    std::getline(file, firstLine);
    std::getline(file, secondLine);
    EXPECT_NE(firstLine.find("\"event\":\"screen\""), std::string::npos) << firstLine;
    EXPECT_NE(firstLine.find("\"width\":1080"), std::string::npos) << firstLine;
    EXPECT_NE(secondLine.find("\"event\":\"frame\""), std::string::npos) << secondLine;

    const Outcome replayed = RunCommand(Runner() + " simulate " + Quoted(kStage) + " --timeline " +
                                        Quoted(recording) + " --watch Player");
    ASSERT_EQ(replayed.status, 0) << replayed.output;
    EXPECT_EQ(Line(replayed.output, "Player: position"), playedPlayer);
    EXPECT_EQ(Line(replayed.output, "game time"), Line(played.output, "game time"));
}

// A display that names no server: no window opens, and no Xvfb is needed to find that out.
// Starting SDL video leaks in libdbus, which the suppressions name.
constexpr const char* kUnreachableDisplay = "env -u WAYLAND_DISPLAY DISPLAY=:65000 ";
constexpr const char* kNoDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY ";

TEST_F(PlayCommandTest, WithoutAWindowTheGameSaysWhyAndSimulatesWithTheAutoplayPilot) {
    struct Case {
        const char* environment;
        std::string why;
    };
    const Case cases[] = {
        {kNoDisplay, "no display (DISPLAY and WAYLAND_DISPLAY are unset)"},
        {kUnreachableDisplay, "cannot open a window ("},
    };
    for (const Case& c : cases) {
        const Outcome play = RunCommand(c.environment + Runner() + " play " + Quoted(kStage) +
                                        " --seconds 2 --record " + Quoted(folder_ / "run.jsonl"));
        ASSERT_EQ(play.status, 0) << play.output;
        EXPECT_NE(play.output.find("runner: " + c.why), std::string::npos) << play.output;
        EXPECT_NE(play.output.find("simulating " + kStage.string() + " with the autoplay pilot"),
                  std::string::npos)
            << play.output;
        EXPECT_NE(play.output.find("nothing is recorded without a window"), std::string::npos);
        EXPECT_NE(play.output.find("game time 2.000 s"), std::string::npos) << play.output;
        EXPECT_FALSE(std::filesystem::exists(folder_ / "run.jsonl"));
    }

    const Outcome bare = RunCommand(kNoDisplay + Runner());
    ASSERT_EQ(bare.status, 0) << bare.output;
    EXPECT_NE(bare.output.find("with the autoplay pilot"), std::string::npos) << bare.output;
    EXPECT_NE(bare.output.find("(stopped by the event)"), std::string::npos)
        << "the default run ends at the finish line: " << bare.output;
}

TEST_F(PlayCommandTest, AStageThatCannotBeReadFailsLikeSimulate) {
    for (const char* environment : {kNoDisplay, kUnreachableDisplay}) {
        const Outcome play =
            RunCommand(environment + Runner() + " play " + Quoted(folder_ / "missing.stage.json"));
        EXPECT_EQ(play.status, 1) << play.output;
        EXPECT_NE(play.output.find("cannot read the file"), std::string::npos) << play.output;
    }
}

}  // namespace
