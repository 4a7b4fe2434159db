/*
 * Turns one moment of a headless simulation into a PNG. RunScreenshot checks its arguments, hands
 * Simulate a callback into a Capture on its own stack, and encodes and writes the image once the
 * run is over. The rendering happens inside that callback because the stage and its camera exist
 * only while Simulate runs; what goes wrong there is kept in the capture and reported afterwards.
 */
#include "app/Screenshot.h"

#include "app/DataFolderClaim.h"
#include "app/ScreenSize.h"
#include "app/Simulator.h"
#include "app/StageScreens.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/PngCodec.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlRenderer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

namespace app {
namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "runner: %s\n", message.c_str());
    return 1;
}

// Compares in lower case, so "shot.PNG" passes; a name without an extension gives an empty one and
// fails.
bool NamesAPng(const std::string& file) {
    std::string extension = std::filesystem::path(file).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".png";
}

// Draws the first frame that reaches `at`, once it has run, so that the picture shows what that
// frame's behaviours, camera rig and HUD left.
struct Capture {
    double at = 0.0;
    bool paused = false;
    bool done = false;
    double time = 0.0;
    std::string error;
    engine::gl::FrameImage image;

    void AfterFrame() {
        // The same 1e-9 as in Simulate's loop, so both agree on the last frame: for 2.0 a frame at
        // 1.9999999999 is drawn, and the loop then ends.
        if (done || engine::Time::timeAsDouble() < at - 1e-9) {
            return;
        }
        // Set before the steps that can fail, so a failed capture is not tried again on a later
        // frame.
        done = true;
        time = engine::Time::timeAsDouble();
        engine::Camera* camera = engine::Camera::main();
        if (camera == nullptr) {
            error = "the stage has no enabled camera tagged MainCamera at that time";
            return;
        }
        if (paused) {
            screens::DrawPaused();
        }
        auto context = engine::gl::GlContext::Create(error);
        if (!context) {
            return;
        }
        auto renderer = engine::gl::GlRenderer::Create(*context, error);
        if (renderer) {
            renderer->Render(*camera, image, error);
        }
    }
};

}  // namespace

int RunScreenshot(const ScreenshotArguments& arguments, bool keepCoins) {
    if (!NamesAPng(arguments.out)) {
        return Fail("--out names the PNG file to write, ending in .png: " + arguments.out);
    }
    // Declared at function level so that the claim is held until the run and the writing are over.
    std::unique_ptr<engine::DataFolderLock> claim;
    if (std::string error; !ClaimDataFolderOrStoreInMemory(keepCoins, claim, error)) {
        return Fail(error);
    }
    SimulationOptions options;
    if (!arguments.timeline.empty()) {
        options.timeline = arguments.timeline;
    }
    options.seconds = arguments.at;
    if (!arguments.screen.empty()) {
        options.screen = ParseScreenSize(arguments.screen);
        if (!options.screen) {
            return Fail("--screen takes WIDTHxHEIGHT in pixels, e.g. 1080x1920");
        }
    }
    Capture capture;
    capture.at = arguments.at;
    capture.paused = arguments.paused;
    options.afterFrame = [&capture] { capture.AfterFrame(); };

    std::string error;
    const std::optional<SessionPlan> plan = PlanForStage(arguments.stage, error);
    if (!plan) {
        return Fail(error);
    }
    // The summary itself is not needed; the picture and its time are in the capture.
    if (!Simulate(options, *plan, nullptr, error)) {
        return Fail(error);
    }
    if (!capture.error.empty()) {
        return Fail(capture.error);
    }
    // A run can succeed and still fall short: a recording of 3 s has no frame to draw for 5 s.
    if (!capture.done) {
        return Fail("the run ended before that time (a recorded timeline ends with its frames)");
    }

    std::vector<std::uint8_t> png;
    if (!engine::png::Encode(capture.image.width, capture.image.height, capture.image.rgba, false,
                             png, error)) {
        return Fail("cannot encode the PNG: " + error);
    }
    // Opened only now, so the earlier failures leave an existing file as it was.
    std::ofstream file(arguments.out, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!file) {
        return Fail("cannot write " + arguments.out);
    }
    std::printf("wrote %s (%dx%d) at %.3f s\n", arguments.out.c_str(), capture.image.width,
                capture.image.height, capture.time);
    return 0;
}

}  // namespace app
