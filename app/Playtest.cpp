/*
 * Runs a stage many times without a window and reports how the runs went. RunPlaytest turns the
 * arguments into settings, lets PlayRuns produce the outcomes, and passes those to the optional
 * heat map and then to the report. Console logging is process-wide, so it is switched off around
 * the noisy parts and back on before a result is acted on.
 */
#include "app/Playtest.h"

#include "app/AnalyticsRecords.h"
#include "app/CoursePlot.h"
#include "app/PlaytestReport.h"
#include "app/PlaytestWorkers.h"
#include "engine/core/Log.h"
#include "engine/store/PersistentStore.h"

#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <thread>

namespace app {
namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "runner: %s\n", message.c_str());
    return 1;
}

bool DrawHeatMap(const PlaytestSettings& settings, const std::vector<RunOutcome>& outcomes,
                 const std::string& file, std::string& error) {
    // Loading the course logs too. Logging comes back on before the result is tested, so neither
    // way out leaves it off.
    engine::Log::SetConsoleEnabled(false);
    const std::optional<CourseDrawing> course = LoadCourse(settings.stage, error);
    engine::Log::SetConsoleEnabled(true);
    if (!course) {
        return false;
    }
    std::vector<engine::Vec3> failures;
    for (const RunOutcome& outcome : outcomes) {
        if (!outcome.cleared) {
            failures.push_back(outcome.position);
        }
    }
    PlotCanvas canvas = DrawCourse(*course, failures, 1200);
    // Gets the number of all runs, cleared ones included, beside the failures.
    DrawFailures(canvas, failures, static_cast<int>(outcomes.size()));
    return canvas.SavePng(file, error);
}

}  // namespace

int RunPlaytest(const PlaytestArguments& arguments) {
    // Tested first because the map is drawn only after the last run; a bad name would otherwise
    // waste them all.
    if (!arguments.heatmap.empty() && !arguments.heatmap.ends_with(".png")) {
        return Fail("the heat map's file name must end in .png: " + arguments.heatmap);
    }
    PlaytestSettings settings;
    settings.stage = arguments.stage;
    settings.runs = arguments.runs;
    settings.seed = arguments.seed;
    settings.skill = arguments.skill;
    settings.timeLimit = arguments.seconds;
    // hardware_concurrency may return 0 when the count is unknown, which becomes one job. Negative
    // values count as unset too.
    const int jobs = arguments.jobs > 0
                         ? arguments.jobs
                         : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

    // Set before the first run, so that no run touches the player's saved coins.
    engine::PersistentStore::SetCurrent(engine::PersistentStore::InMemory());
    RecordAnalyticsInDataFolder(false);
    // Every run logs its stage's lines; the report is what a playtest says.
    engine::Log::SetConsoleEnabled(false);
    const bool terminal = ::isatty(STDERR_FILENO) != 0;
    std::string error;
    const auto outcomes = PlayRuns(
        settings, jobs,
        [terminal](int done, int total) {
            if (terminal) {
                // The carriage return rewrites the same line, which suits only a terminal; the
                // last call ends it.
                std::fprintf(stderr, "\rplaytest: %d of %d runs", done, total);
                if (done == total) {
                    std::fputc('\n', stderr);
                }
            }
        },
        error);
    engine::Log::SetConsoleEnabled(true);
    if (!outcomes) {
        return Fail(error);
    }
    if (!arguments.heatmap.empty() && !DrawHeatMap(settings, *outcomes, arguments.heatmap, error)) {
        return Fail(error);
    }
    const PlaytestReport report = Summarize(settings, *outcomes);
    if (arguments.json) {
        std::printf("%s\n", ReportToJson(report).dump(2).c_str());
    } else {
        std::fputs(FormatReport(report).c_str(), stdout);
    }
    return 0;
}

}  // namespace app
