#include "engine/render/PngCodec.h"
#include "support/CommandLine.h"
#include "support/GlDriverPreload.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using testing_support::Quoted;

// The screenshot command draws through the GL drivers offscreen. Under the sanitizer build it
// runs with leak checks on: the drivers are preloaded so their process-long allocations stay
// reachable, and tests/lsan-gl.supp names what the system's libraries keep. A leak of the
// game's own fails the command, and so this test.
TEST(ScreenshotCommandTest, DrawsTheStageWithLeakChecksOn) {
    const std::filesystem::path source{RUNNER_SOURCE_DIR};
    const testing_support::ScratchFolder scratch{"runner-screenshot-test"};
    const std::filesystem::path shot = scratch.path() / "shot.png";
    const testing_support::CommandOutcome run = testing_support::RunCommand(
        "env -u DISPLAY -u WAYLAND_DISPLAY -u RUNNER_DATA_DIR " +
        testing_support::PreloadedGlDrivers() +
        "LSAN_OPTIONS=suppressions=" + Quoted(source / "tests/lsan-gl.supp") +
        " RUNNER_CONTENT_DIR=" + Quoted(source / "content") + " SDL_AUDIODRIVER=dummy " +
        Quoted(RUNNER_EXECUTABLE) + " screenshot " +
        Quoted(source / "content/stages/first-run.stage.json") +
        " --at 0.5 --screen 90x160 --out " + Quoted(shot));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("LeakSanitizer"), std::string::npos) << run.output;

    std::ifstream file(shot, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    engine::png::Image image;
    std::string reason;
    ASSERT_TRUE(engine::png::Decode(bytes, image, reason)) << reason;
    EXPECT_EQ(image.width, 90);
    EXPECT_EQ(image.height, 160);
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        colours.insert(static_cast<std::uint32_t>(image.rgba[i]) << 16 |
                       static_cast<std::uint32_t>(image.rgba[i + 1]) << 8 | image.rgba[i + 2]);
    }
    EXPECT_GT(colours.size(), 8u) << "a drawn stage, not a cleared screen";
}

}  // namespace
