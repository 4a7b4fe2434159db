#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Outcome {
    int status = -1;
    std::string output;  // stdout and stderr
};

// Runs a shell command line and collects what it prints.
Outcome RunCommand(const std::string& command) {
    Outcome outcome;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return outcome;
    }
    char buffer[4096];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        outcome.output.append(buffer, read);
    }
    const int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

// The line of the summary that starts with `prefix`, or empty.
std::string Line(const std::string& output, const std::string& prefix) {
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.starts_with(prefix)) {
            return line;
        }
    }
    return "";
}

class PlayCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("runner-play-test-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // The game binary with its content, its own data folder and no sound device.
    std::string Runner() const {
        return "RUNNER_CONTENT_DIR=" + Quoted(kSource / "content") + " SDL_AUDIODRIVER=dummy " +
               Quoted(RUNNER_EXECUTABLE) + " --data-dir " + Quoted(folder_ / "data");
    }

    const std::filesystem::path kSource{RUNNER_SOURCE_DIR};
    const std::filesystem::path kStage = kSource / "content/stages/first-run.stage.json";
    std::filesystem::path folder_;
};

TEST_F(PlayCommandTest, AWindowRunRecordedUnderXvfbIsReplayedBySimulate) {
    const auto recording = folder_ / "run.jsonl";
    // The GL drivers leak in ways a leak check cannot suppress. A window that never gets to
    // its game time (paused by a focus change, say) fails the test instead of hanging it.
    const Outcome played =
        RunCommand("ASAN_OPTIONS=detect_leaks=0 timeout 120 xvfb-run -a env " + Runner() +
                   " play " + Quoted(kStage) + " --seconds 3 --record " + Quoted(recording));
    ASSERT_EQ(played.status, 0) << played.output;
    EXPECT_NE(played.output.find("saved this run's input to " + recording.string()),
              std::string::npos)
        << played.output;
    const std::string playedPlayer = Line(played.output, "Player: position");
    ASSERT_FALSE(playedPlayer.empty()) << played.output;
    EXPECT_NE(playedPlayer.find("state Running"), std::string::npos) << playedPlayer;
    std::ifstream file(recording);
    std::string firstLine;
    std::getline(file, firstLine);
    EXPECT_NE(firstLine.find("\"event\":\"frame\""), std::string::npos) << firstLine;

    const Outcome replayed = RunCommand(Runner() + " simulate " + Quoted(kStage) + " --timeline " +
                                        Quoted(recording) + " --watch Player");
    ASSERT_EQ(replayed.status, 0) << replayed.output;
    EXPECT_EQ(Line(replayed.output, "Player: position"), playedPlayer);
    EXPECT_EQ(Line(replayed.output, "game time"), Line(played.output, "game time"));
}

// A display that names no server: no window opens, and no Xvfb is needed to find that out.
// Starting SDL video leaks in libdbus, which a leak check cannot suppress.
constexpr const char* kUnreachableDisplay =
    "env -u WAYLAND_DISPLAY DISPLAY=:65000 ASAN_OPTIONS=detect_leaks=0 ";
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
