#pragma once

#include "app/CourseMarks.h"
#include "app/PlotCanvas.h"
#include "engine/math/Math.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

// What a top-down plot shows of a course: the road's footprint (the triangles of the colliders
// on the "Road" layer, seen from above) and its marks.
struct CourseDrawing {
    std::vector<std::array<engine::Vec3, 3>> road;
    std::vector<CourseMark> marks;
};

// A run as a trace tells it: the runner's path with its speed, and what happened where.
struct RunPlot {
    struct Point {
        engine::Vec3 position{0.0f};
        float speed = 0.0f;  // metres per second over the ground
    };
    struct Label {
        engine::Vec3 at{0.0f};
        std::string text;
    };
    // The stage file the trace played first, as it names it.
    std::string stage;
    std::vector<Point> path;
    std::vector<Label> labels;
};

// The course of the active scene.
CourseDrawing CourseOfActiveScene();

// Builds a stage in a runtime of its own, runs one frame (so generated roads exist) and returns
// its course; none with the reason when it cannot be built. Call with no runtime alive.
std::optional<CourseDrawing> LoadCourse(const std::filesystem::path& stage, std::string& error);

// Reads a trace (docs/trace.md) for the object watched at `runner`, up to the first change to
// another stage: its positions, the speeds between them, and labels for pick-ups, speed-ups,
// bus events and the clear and fail screens at the runner's place in their frame. None with the
// reason when the file cannot be read or never shows the runner.
std::optional<RunPlot> ReadTrace(const std::filesystem::path& trace, const std::string& runner,
                                 std::string& error);

// A canvas fitted to the course and what will be drawn over it, with the road and the marks.
PlotCanvas DrawCourse(const CourseDrawing& course, const std::vector<engine::Vec3>& extra,
                      int longestSide);
// The path coloured from slow (blue) to fast (red) with a legend, and the labels. The scale runs
// from the slowest point to the fastest but the top 3 % of the points, which are drawn red.
void DrawRun(PlotCanvas& canvas, const RunPlot& run);
// Where runs failed, as translucent red spots that darken where they pile up, with a count.
void DrawFailures(PlotCanvas& canvas, const std::vector<engine::Vec3>& failures, int runs);

// The colours the plot uses, so that tests can look for them.
namespace plot_colours {
inline const PlotCanvas::Rgba kGround{0.84f, 0.90f, 0.80f, 1.0f};
inline const PlotCanvas::Rgba kRoad{0.62f, 0.63f, 0.66f, 1.0f};
inline const PlotCanvas::Rgba kRoadEdge{0.22f, 0.22f, 0.26f, 1.0f};
// The path's colour at a share (0 slowest .. 1 fastest) of the run's speed range.
PlotCanvas::Rgba Speed(float share);
}  // namespace plot_colours

}  // namespace app
