/*
 * Carries out the plot command: reads a trace, loads the stage it was played on, draws the course
 * and then the run on top, and saves the picture. Each step that fails prints its reason and ends
 * the command with 1.
 */
#include "app/Plot.h"

#include "app/CoursePlot.h"
#include "engine/core/Log.h"
#include "engine/store/ContentFolder.h"
#include "engine/store/PersistentStore.h"

#include <cstdio>

namespace app {
namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "runner: %s\n", message.c_str());
    return 1;
}

}  // namespace

int RunPlotCommand(const PlotArguments& arguments) {
    // Checked first, so that a wrong name costs no reading or drawing.
    if (!arguments.out.ends_with(".png")) {
        return Fail("the plot's file name must end in .png: " + arguments.out);
    }
    std::string error;
    const std::optional<RunPlot> run = ReadTrace(arguments.trace, arguments.runner, error);
    if (!run) {
        return Fail(error);
    }
    std::filesystem::path stage = arguments.stage;
    // A stage given in the arguments wins over the one named in the trace.
    if (stage.empty()) {
        if (run->stage.empty()) {
            return Fail(arguments.trace + " names no stage: give it with --stage");
        }
        stage = engine::ContentFolder() / "stages" / run->stage;
    }
    // Replaces the current store before the stage loads, and is not undone afterwards.
    engine::PersistentStore::SetCurrent(engine::PersistentStore::InMemory());
    engine::Log::SetConsoleEnabled(false);
    const std::optional<CourseDrawing> course = LoadCourse(stage, error);
    // Switched back on before the result is checked, so that a failed load does not leave the
    // console off.
    engine::Log::SetConsoleEnabled(true);
    if (!course) {
        return Fail(error);
    }
    std::vector<engine::Vec3> points;
    for (const RunPlot::Point& point : run->path) {
        points.push_back(point.position);
    }
    PlotCanvas canvas = DrawCourse(*course, points, arguments.size);
    DrawRun(canvas, *run);
    if (!canvas.SavePng(arguments.out, error)) {
        return Fail(error);
    }
    std::printf("runner: drew %s over %s into %s (%dx%d)\n", arguments.trace.c_str(),
                stage.filename().string().c_str(), arguments.out.c_str(), canvas.width(),
                canvas.height());
    return 0;
}

}  // namespace app
