#pragma once

#include <string>

namespace app {

struct PlotArguments {
    std::string trace;
    std::string out;
    std::string stage;  // empty: the stage the trace names, in the content folder's stages
    std::string runner = "Player";  // the watch that follows the runner
    int size = 1200;                // pixels on the longest side
};

// Draws a trace's run over its course, top down, into a PNG (DrawCourse, DrawRun); 0, or 1 with
// the reason on stderr.
int RunPlotCommand(const PlotArguments& arguments);

}  // namespace app
