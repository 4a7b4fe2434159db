#include "app/Screenshot.h"

#include "app/ScreenSize.h"
#include "app/Simulator.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/PngCodec.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/store/PersistentStore.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>

namespace app {
namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "runner: %s\n", message.c_str());
    return 1;
}

// Draws the frame in which the game time reaches `at`, from the frame loop's render phase, so
// that the picture shows what that frame's behaviours and camera rig left.
struct Capture {
    double at = 0.0;
    bool done = false;
    double time = 0.0;
    std::string error;
    engine::gl::FrameImage image;

    void OnRender() {
        if (done || engine::Time::timeAsDouble() < at - 1e-9) {
            return;
        }
        done = true;
        time = engine::Time::timeAsDouble();
        engine::Camera* camera = engine::Camera::main();
        if (camera == nullptr) {
            error = "the stage has no enabled camera tagged MainCamera at that time";
            return;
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

int RunScreenshot(const ScreenshotArguments& arguments) {
    engine::PersistentStore::SetCurrent(engine::PersistentStore::InMemory());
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
    const StageBuilder loadStage = StageFileBuilder(arguments.stage);
    const StageBuilder buildStage = [&](std::string& error) {
        if (!loadStage(error)) {
            return false;
        }
        engine::Runtime::Current().AddSystem(engine::FramePhase::Render,
                                             engine::SystemOrder::Render,
                                             [&capture](float) { capture.OnRender(); });
        return true;
    };
    std::string error;
    if (!Simulate(options, buildStage, nullptr, error)) {
        return Fail(error);
    }
    if (!capture.error.empty()) {
        return Fail(capture.error);
    }

    std::vector<std::uint8_t> png;
    if (!engine::png::Encode(capture.image.width, capture.image.height, capture.image.rgba, false,
                             png, error)) {
        return Fail("cannot encode the PNG: " + error);
    }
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
