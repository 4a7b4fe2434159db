/*
 * Runs the simulator or the screenshot command once on the default stage when the page's Module
 * object asks for it. Both functions read a number of seconds, write the page's timeline to a
 * file, fill in the command's arguments and leave its exit status on Module.
 */
#include "PageSimulation.h"

#include "app/Commands.h"
#include "app/Play.h"
#include "app/Screenshot.h"

#include <emscripten.h>

// EM_ASM's JavaScript names its arguments $0, $1...
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace web {

namespace {

constexpr const char* kTimelineFile = "/timeline.jsonl";

// Module.timeline's text, written where the simulator reads its timeline.
void WriteTimeline() {
    // stringToNewUTF8 allocates the copy on the C heap, hence the free below. A page without a
    // timeline yields an empty file.
    char* timeline = reinterpret_cast<char*>(
        EM_ASM_INT({ return stringToNewUTF8(String(Module.timeline || "")); }));
    if (std::FILE* file = std::fopen(kTimelineFile, "wb")) {
        std::fputs(timeline, file);
        std::fclose(file);
    }
    std::free(timeline);
}

}  // namespace

bool SimulateIfAsked() {
    const double seconds = EM_ASM_DOUBLE({ return Module.simulate ? Number(Module.simulate) : 0; });
    // Written as a negation so that NaN is turned away too: Number("abc") is NaN, which seconds <=
    // 0.0 would let through.
    if (!(seconds > 0.0)) {
        return false;
    }
    WriteTimeline();
    app::SimulateArguments arguments;
    arguments.stage = app::DefaultStage();
    arguments.timeline = kTimelineFile;
    arguments.seconds = seconds;
    arguments.trace = "/trace.jsonl";
    arguments.watch = {"Player"};
    arguments.screen = "540x960";
    const int status = app::RunSimulate(arguments, false);
    // Flushed before the status is set, so a page waiting for Module.simulated already has the
    // printed summary.
    std::fflush(stdout);
    EM_ASM({ Module.simulated = $0; }, status);
    return true;
}

bool RenderIfAsked() {
    const double seconds = EM_ASM_DOUBLE({ return Module.render ? Number(Module.render) : 0; });
    if (!(seconds > 0.0)) {
        return false;
    }
    WriteTimeline();
    app::ScreenshotArguments arguments;
    arguments.stage = app::DefaultStage();
    arguments.timeline = kTimelineFile;
    arguments.at = seconds;
    arguments.out = "/frame.png";
    arguments.screen = "540x960";
    const int status = app::RunScreenshot(arguments, false);
    std::fflush(stdout);
    EM_ASM({ Module.rendered = $0; }, status);
    return true;
}

}  // namespace web
