#include "PageSimulation.h"

#include "app/Commands.h"
#include "app/Play.h"

#include <emscripten.h>

// EM_ASM's JavaScript names its arguments $0, $1...
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace web {

bool SimulateIfAsked() {
    const double seconds = EM_ASM_DOUBLE({ return Module.simulate ? Number(Module.simulate) : 0; });
    if (!(seconds > 0.0)) {
        return false;
    }
    char* timeline = reinterpret_cast<char*>(
        EM_ASM_INT({ return stringToNewUTF8(String(Module.timeline || "")); }));
    const std::string timelineFile = "/timeline.jsonl";
    if (std::FILE* file = std::fopen(timelineFile.c_str(), "wb")) {
        std::fputs(timeline, file);
        std::fclose(file);
    }
    std::free(timeline);
    app::SimulateArguments arguments;
    arguments.stage = app::DefaultStage();
    arguments.timeline = timelineFile;
    arguments.seconds = seconds;
    arguments.trace = "/trace.jsonl";
    arguments.watch = {"Player"};
    arguments.screen = "540x960";
    const int status = app::RunSimulate(arguments, false);
    std::fflush(stdout);
    EM_ASM({ Module.simulated = $0; }, status);
    return true;
}

}  // namespace web
