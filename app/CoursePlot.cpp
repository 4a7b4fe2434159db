/*
 * Gathers a course and a recorded run into plain data and paints them from above.
 * CourseOfActiveScene and LoadCourse yield road triangles and marks, and ReadTrace turns a trace's
 * JSON lines into a path with speeds and labels. DrawCourse has to come first, because it creates
 * the canvas and fixes its extent; DrawRun or DrawFailures then paints over it. Whatever they will
 * draw should be passed to DrawCourse as `extra`, since only the road and those points set the
 * extent. The speed key and the failure count start in the same corner, so they would overlap on
 * one canvas.
 */
#include "app/CoursePlot.h"

#include "engine/core/FileRead.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/geometry/Mesh.h"
#include "engine/json/JsonText.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/StageLoader.h"
#include "game/GameComponents.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace app {
namespace {

using Rgba = PlotCanvas::Rgba;
using Kind = CourseMark::Kind;

// Text height for the labels and both keys. LabelPlacer also takes its climbing step and its
// overlap test from it.
constexpr float kLabelPixels = 13.0f;
// Speeds are measured over this many frames, so that one short frame does not spike them.
constexpr std::size_t kSpeedWindow = 6;
// The colour scale tops out at this rank of the run's speeds (0 slowest .. 1 fastest): a lane
// change's sideways snap lasts a few frames at tens of metres per second, and a scale up to it
// would paint all the running, speed-ups included, in the same blue.
constexpr double kTopSpeedRank = 0.97;

// Only the top face matters from above, so the box becomes two triangles that share a diagonal. A
// size of (4, 1, 10) gives corners at x ±2, y 0.5 and z ±5 around the centre; each goes through
// the transform by itself, so turned and scaled boxes keep their outline.
void AddBox(const engine::BoxCollider& box, CourseDrawing& course) {
    const engine::Transform& transform = *box.transform();
    const engine::Vec3 half = box.size() * 0.5f;
    const auto corner = [&](float x, float z) {
        return transform.TransformPoint(box.center() +
                                        engine::Vec3(x * half.x, half.y, z * half.z));
    };
    course.road.push_back({corner(-1, -1), corner(1, -1), corner(1, 1)});
    course.road.push_back({corner(-1, -1), corner(1, 1), corner(-1, 1)});
}

void AddMesh(const engine::MeshCollider& collider, CourseDrawing& course) {
    const engine::Mesh* mesh = collider.sharedMesh();
    if (!mesh) {
        return;
    }
    const engine::Transform& transform = *collider.transform();
    const auto& vertices = mesh->vertices();
    const auto& triangles = mesh->triangles();
    // Three indices make a triangle; the bound `i + 2` leaves out an incomplete group at the end.
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        course.road.push_back({transform.TransformPoint(vertices[triangles[i]]),
                               transform.TransformPoint(vertices[triangles[i + 1]]),
                               transform.TransformPoint(vertices[triangles[i + 2]])});
    }
}

Rgba MarkColour(Kind kind) {
    switch (kind) {
        case Kind::Coin:
            return {1.0f, 0.76f, 0.12f, 1.0f};
        case Kind::PowerUp:
            return {0.15f, 0.75f, 0.25f, 1.0f};
        case Kind::PowerDown:
            return {0.55f, 0.35f, 0.75f, 1.0f};
        case Kind::Zombie:
            return {0.35f, 0.45f, 0.15f, 1.0f};
        case Kind::Switch:
            return {0.1f, 0.45f, 0.95f, 1.0f};
        case Kind::SpeedUp:
            return {0.1f, 0.8f, 0.95f, 1.0f};
        case Kind::Obstacle:
            return {0.95f, 0.45f, 0.1f, 0.9f};
        case Kind::Trap:
            return {0.85f, 0.1f, 0.1f, 0.9f};
        case Kind::Finish:
            return {0.05f, 0.05f, 0.05f, 1.0f};
    }
    return {0.0f, 0.0f, 0.0f, 1.0f};
}

const char* MarkName(Kind kind) {
    switch (kind) {
        case Kind::Coin:
            return "coin";
        case Kind::PowerUp:
            return "power up";
        case Kind::PowerDown:
            return "power down";
        case Kind::Zombie:
            return "zombie";
        case Kind::Switch:
            return "switch";
        case Kind::SpeedUp:
            return "speed-up";
        case Kind::Obstacle:
            return "obstacle";
        case Kind::Trap:
            return "trap";
        case Kind::Finish:
            return "finish";
    }
    return "";
}

void DrawMark(PlotCanvas& canvas, const CourseMark& mark) {
    const Rgba colour = MarkColour(mark.kind);
    const engine::Vec3 lo = mark.bounds.min();
    const engine::Vec3 hi = mark.bounds.max();
    switch (mark.kind) {
        case Kind::Obstacle:
        case Kind::Trap:
        case Kind::Switch:
        case Kind::Finish:
            // Their size matters: a trap across the road reads as one.
            canvas.FillRect(lo, glm::max(hi, lo + engine::Vec3(0.3f)), colour);
            if (mark.kind == Kind::Finish) {
                // The white inset leaves a quarter of the box free on each side: a finish 4 m wide
                // shows 2 m of white in the middle.
                canvas.FillRect(lo + (hi - lo) * 0.25f, hi - (hi - lo) * 0.25f,
                                Rgba(1.0f, 1.0f, 1.0f, 1.0f));
            }
            return;
        default:
            // These kinds get a fixed size in pixels, so a small pick-up stays visible on a long
            // course. The larger dark disc has to go first to remain as a rim.
            canvas.Disc(mark.bounds.center, 10.0f, Rgba(0.1f, 0.1f, 0.1f, 0.8f));
            canvas.Disc(mark.bounds.center, 8.0f, colour);
            return;
    }
}

// Labels climb until they no longer cover one already placed.
class LabelPlacer {
public:
    // Takes pixel coordinates, with y growing upwards. A label starts to the right of its point
    // and climbs 15 pixels at a time, at most eight times; after that it is drawn even if it still
    // covers another.
    void Place(PlotCanvas& canvas, engine::Vec2 at, const std::string& text, Rgba colour) {
        const float width = canvas.TextWidth(text, kLabelPixels);
        engine::Vec2 corner = at + engine::Vec2(8.0f, -kLabelPixels * 0.4f);
        // Near the right edge the label moves to the left of its point. On a canvas 400 wide, a
        // text of 60 at x 380 would end at 448, so it starts at 380 - 8 - 60 = 312 instead.
        if (corner.x + width > static_cast<float>(canvas.width()) - 2.0f) {
            corner.x = at.x - 8.0f - width;
        }
        for (int tries = 0; tries < 8 && Covers(corner, width); ++tries) {
            corner.y += kLabelPixels + 2.0f;
        }
        // Keeps the rectangle that Text reports, so that later labels are tested against it.
        taken_.push_back(canvas.Text(corner, text, kLabelPixels, colour));
    }

private:
    // Rectangles hold the low corner in x, y and the high corner in z, w. Both axes have to
    // overlap; labels that merely touch do not count.
    bool Covers(engine::Vec2 corner, float width) const {
        for (const engine::Vec4& rect : taken_) {
            if (corner.x < rect.z && corner.x + width > rect.x && corner.y < rect.w &&
                corner.y + kLabelPixels > rect.y) {
                return true;
            }
        }
        return false;
    }

    std::vector<engine::Vec4> taken_;
};

// Drops at most one prefix: "Event_Jump" becomes "Jump", and a name with neither prefix stays as
// it is.
std::string ShortEventName(std::string name) {
    for (const char* prefix : {"EventName_", "Event_"}) {
        if (name.starts_with(prefix)) {
            return name.substr(std::string(prefix).size());
        }
    }
    return name;
}

}  // namespace

namespace plot_colours {
// Blends between the two neighbouring stops. A share of 0.6 gives 0.6 * 4 = 2.4, which is stop 2
// (green) mixed 40 % towards stop 3 (yellow). At share 1 `below` is already the last stop, so
// `above` is held there to stay inside the array.
Rgba Speed(float share) {
    static const std::array<engine::Vec3, 5> kStops{
        engine::Vec3(0.15f, 0.3f, 0.95f), engine::Vec3(0.1f, 0.8f, 0.9f),
        engine::Vec3(0.2f, 0.8f, 0.2f), engine::Vec3(0.95f, 0.85f, 0.1f),
        engine::Vec3(0.9f, 0.15f, 0.1f)};
    const float at = std::clamp(share, 0.0f, 1.0f) * static_cast<float>(kStops.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(at));
    const std::size_t above = std::min(below + 1, kStops.size() - 1);
    const engine::Vec3 colour =
        glm::mix(kStops[below], kStops[above], at - static_cast<float>(below));
    return {colour, 1.0f};
}
}  // namespace plot_colours

CourseDrawing CourseOfActiveScene() {
    CourseDrawing course;
    const int road = engine::Physics::NameToLayer("Road");
    for (engine::Transform* root : engine::Runtime::Current().ActiveScene().roots()) {
        for (auto* collider : root->gameObject()->GetComponentsInChildren<engine::Collider>()) {
            // Triggers on the road layer are left out because nothing can stand on them. Of the
            // rest only boxes and meshes add triangles.
            if (collider->gameObject()->layer() != road || collider->isTrigger()) {
                continue;
            }
            if (auto* box = dynamic_cast<engine::BoxCollider*>(collider)) {
                AddBox(*box, course);
            } else if (auto* mesh = dynamic_cast<engine::MeshCollider*>(collider)) {
                AddMesh(*mesh, course);
            }
        }
    }
    course.marks = MarksOfActiveScene();
    return course;
}

// The runtime must exist before the stage is loaded, and the game's components must be registered
// before the stage names them. The runtime ends on return, which the result survives because a
// CourseDrawing holds values and no pointers into the scene.
std::optional<CourseDrawing> LoadCourse(const std::filesystem::path& stage, std::string& error) {
    engine::Runtime runtime;
    game::RegisterGameComponents();
    const engine::StageLoadResult result = engine::LoadStage(stage);
    if (!result.ok()) {
        error = stage.string() + " cannot be loaded:\n" + result.Report();
        return std::nullopt;
    }
    runtime.Frame(1.0f / 60.0f);
    return CourseOfActiveScene();
}

std::optional<RunPlot> ReadTrace(const std::filesystem::path& trace, const std::string& runner,
                                 std::string& error) {
    const std::optional<std::string> text = engine::ReadWholeFile(trace, error);
    if (!text) {
        return std::nullopt;
    }
    RunPlot run;
    // What happened is told on lines without a position, so its label waits here for the next line
    // that shows the runner. Labels still waiting when reading ends are dropped.
    std::vector<std::string> pending;
    // Runs parallel to run.path, one time for each point; the speed pass below relies on equal
    // lengths.
    std::vector<double> times;
    std::istringstream lines(*text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counts blank lines too, so that the number in an error message matches the line in the
        // file.
        ++number;
        if (line.empty()) {
            continue;
        }
        engine::JsonTextError parseError;
        const auto parsed = engine::ParseJsonText<nlohmann::json>(line, parseError);
        if (!parsed || !parsed->is_object()) {
            error = fmt::format("{}:{}: not a trace line", trace.string(), number);
            return std::nullopt;
        }
        const nlohmann::json& entry = *parsed;
        if (entry.contains("stage") && entry["stage"].is_string()) {
            const std::string stage = entry["stage"].get<std::string>();
            // The first stage line names the run. The same stage again, as after a retry, goes on
            // adding to the path; a different one ends the reading and keeps what was gathered.
            if (run.stage.empty()) {
                run.stage = stage;
            } else if (stage != run.stage) {
                break;
            }
            const std::string screen = entry.value("screen", "");
            if (screen == "cleared" || screen == "failed") {
                pending.push_back(screen);
            }
        } else if (entry.contains("pickUp")) {
            pending.push_back(
                fmt::format("{} {}", entry.value("itemType", "item"), entry.value("point", 0.0)));
        } else if (entry.contains("speedUp")) {
            pending.push_back(fmt::format("speed-up x{}", entry.value("speedUp", 1.0)));
        } else if (entry.contains("event") && entry["event"].is_string()) {
            pending.push_back(ShortEventName(entry["event"].get<std::string>()));
        } else if (entry.contains("objects") && entry["objects"].is_array()) {
            for (const nlohmann::json& object : entry["objects"]) {
                // Other objects and entries without three numeric coordinates are passed over
                // silently, while a line that is not a JSON object fails the whole trace.
                if (!object.is_object() || object.value("path", "") != runner ||
                    !object.contains("position") || !object["position"].is_array() ||
                    object["position"].size() != 3) {
                    continue;
                }
                const auto& p = object["position"];
                if (!p[0].is_number() || !p[1].is_number() || !p[2].is_number()) {
                    continue;
                }
                const engine::Vec3 position(p[0].get<float>(), p[1].get<float>(),
                                            p[2].get<float>());
                // The speed stays 0 until the whole path is known; the loop after the reading
                // fills it in.
                run.path.push_back({position, 0.0f});
                times.push_back(entry.value("t", 0.0));
                // All waiting labels get this one position, and LabelPlacer later stacks them.
                for (std::string& label : pending) {
                    run.labels.push_back({position, std::move(label)});
                }
                pending.clear();
            }
        }
    }
    if (run.path.empty()) {
        error = fmt::format(
            "{} never shows the object '{}': write the trace with --watch {} (or name the "
            "watched runner with --runner)",
            trace.string(), runner, runner);
        return std::nullopt;
    }
    // Speed is the straight ground distance from the point six samples earlier, divided by the
    // time between. With samples 1/60 s apart the span is 0.1 s, so 0.8 m gives 8 m/s. Early
    // points measure from the first sample, and the first from itself: its span is 0, which the
    // test turns into speed 0 instead of a division by zero.
    for (std::size_t i = 0; i < run.path.size(); ++i) {
        const std::size_t from = i >= kSpeedWindow ? i - kSpeedWindow : 0;
        const double span = times[i] - times[from];
        const engine::Vec3 moved = run.path[i].position - run.path[from].position;
        run.path[i].speed =
            span > 0.0 ? static_cast<float>(glm::length(engine::Vec2(moved.x, moved.z)) / span)
                       : 0.0f;
    }
    return run;
}

PlotCanvas DrawCourse(const CourseDrawing& course, const std::vector<engine::Vec3>& extra,
                      int longestSide) {
    // The limits start inside out, so that the first point sets both. If they are still inside out
    // after the loops there was no point at all, and the canvas is placed at the origin.
    engine::Vec2 lo(std::numeric_limits<float>::max());
    engine::Vec2 hi(std::numeric_limits<float>::lowest());
    const auto take = [&](const engine::Vec3& point) {
        lo = glm::min(lo, engine::Vec2(point.x, point.z));
        hi = glm::max(hi, engine::Vec2(point.x, point.z));
    };
    for (const auto& triangle : course.road) {
        for (const engine::Vec3& corner : triangle) {
            take(corner);
        }
    }
    for (const engine::Vec3& point : extra) {
        take(point);
    }
    if (lo.x > hi.x) {
        lo = hi = engine::Vec2(0.0f);
    }
    PlotCanvas canvas(lo, hi, longestSide, plot_colours::kGround);
    for (const auto& triangle : course.road) {
        canvas.FillTriangle(triangle[0], triangle[1], triangle[2], plot_colours::kRoad);
    }
    // Outlining waits until all triangles are filled, so that edges shared inside the road get no
    // line, and comes before the marks, which then lie on top of it.
    canvas.OutlineRegion(plot_colours::kRoad, plot_colours::kRoadEdge);
    for (const CourseMark& mark : course.marks) {
        DrawMark(canvas, mark);
    }
    // A key to the marks along the bottom edge.
    float x = 6.0f;
    // Only kinds present on this course get an entry, and the finish has none. `x` moves on from
    // the right end of each text, so names of different length do not run into each other.
    for (Kind kind : {Kind::Coin, Kind::PowerUp, Kind::PowerDown, Kind::Zombie, Kind::SpeedUp,
                      Kind::Switch, Kind::Obstacle, Kind::Trap}) {
        const bool shown =
            std::any_of(course.marks.begin(), course.marks.end(),
                        [kind](const CourseMark& mark) { return mark.kind == kind; });
        if (!shown) {
            continue;
        }
        canvas.DiscAt({x + 5.0f, 6.0f + kLabelPixels * 0.4f}, 10.0f, MarkColour(kind));
        x += 13.0f;
        x = canvas.Text({x, 6.0f}, MarkName(kind), kLabelPixels, Rgba(0.1f, 0.1f, 0.1f, 1.0f)).z +
            10.0f;
    }
    return canvas;
}

// Needs a path with at least one point, because the start disc reads the front; ReadTrace returns
// no run without one.
void DrawRun(PlotCanvas& canvas, const RunPlot& run) {
    std::vector<float> speeds;
    speeds.reserve(run.path.size());
    for (const RunPlot::Point& point : run.path) {
        speeds.push_back(point.speed);
    }
    std::sort(speeds.begin(), speeds.end());
    const float slowest = speeds.empty() ? 0.0f : speeds.front();
    // The index is rounded down: with 51 points 0.97 * 50 = 48.5 gives index 48, and the two
    // points ranked above it lie at or beyond the top of the scale.
    const float fastest = speeds.empty()
                              ? 0.0f
                              : speeds[static_cast<std::size_t>(
                                    kTopSpeedRank * static_cast<double>(speeds.size() - 1))];
    // True if some point is faster than the scale's top; the key then says "over".
    const bool capped = !speeds.empty() && speeds.back() > fastest;
    // The lower limit prevents a division by zero when all speeds are equal; the shares are then 0
    // and the path is blue.
    const float range = std::max(fastest - slowest, 1e-3f);
    for (std::size_t i = 1; i < run.path.size(); ++i) {
        // Points above the scale's top are held at 1: on a scale from 0 to 10 m/s, 30 m/s would
        // give 3. Each segment takes the colour of its end point.
        const float share = std::min((run.path[i].speed - slowest) / range, 1.0f);
        canvas.Line(run.path[i - 1].position, run.path[i].position, 3.0f,
                    plot_colours::Speed(share));
    }
    canvas.Disc(run.path.front().position, 9.0f, plot_colours::Speed(0.0f));
    LabelPlacer placer;
    for (const RunPlot::Label& label : run.labels) {
        const engine::Vec2 at = canvas.ToPixel(label.at);
        canvas.Disc(label.at, 5.0f, Rgba(0.1f, 0.1f, 0.1f, 1.0f));
        placer.Place(canvas, at, label.text, Rgba(0.1f, 0.1f, 0.1f, 1.0f));
    }
    // The speed key in the top-left corner.
    const float top = static_cast<float>(canvas.height()) - 8.0f - kLabelPixels;
    // Text returns the rectangle it used, whose z is the right edge, so the bar starts 4 pixels
    // after the slowest speed however wide that number is.
    const float left = canvas
                           .Text({6.0f, top}, fmt::format("{:.1f} m/s", slowest), kLabelPixels,
                                 Rgba(0.1f, 0.1f, 0.1f, 1.0f))
                           .z +
                       4.0f;
    const float bar = 80.0f;
    // One column for each pixel, coloured by the same function as the path, so the key cannot
    // drift from it.
    for (int i = 0; i < static_cast<int>(bar); ++i) {
        canvas.FillPixels({left + static_cast<float>(i), top + 1.0f},
                          {left + static_cast<float>(i + 1), top + kLabelPixels - 2.0f},
                          plot_colours::Speed(static_cast<float>(i) / bar));
    }
    canvas.Text({left + bar + 4.0f, top},
                fmt::format("{}{:.1f} m/s", capped ? "over " : "", fastest), kLabelPixels,
                Rgba(0.1f, 0.1f, 0.1f, 1.0f));
}

void DrawFailures(PlotCanvas& canvas, const std::vector<engine::Vec3>& failures, int runs) {
    for (const engine::Vec3& failure : failures) {
        // The spot spans 2.5 m at the canvas's scale but at least 14 pixels: 10 pixels per metre
        // give 25, while 4 would give 10 and are raised to 14. The small darker disc marks the
        // exact place.
        canvas.Disc(failure, std::max(14.0f, 2.5f * canvas.pixelsPerMetre()),
                    Rgba(0.9f, 0.05f, 0.05f, 0.18f));
        canvas.Disc(failure, 4.0f, Rgba(0.5f, 0.0f, 0.0f, 0.6f));
    }
    const float top = static_cast<float>(canvas.height()) - 8.0f - kLabelPixels;
    // Expects one entry in `failures` for each failed run; `runs` is the total, which the
    // positions alone cannot tell.
    canvas.Text({6.0f, top}, fmt::format("{} of {} runs failed", failures.size(), runs),
                kLabelPixels, Rgba(0.6f, 0.0f, 0.0f, 1.0f));
}

}  // namespace app
