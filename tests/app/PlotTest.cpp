/*
 * Tests the top-down course drawing by reading back single pixels, and the trace reader by feeding
 * it a small hand-written file. The drawing tests load the crusher road, build a RunPlot by hand,
 * draw the course first and the run over it, then convert world positions to pixels and compare
 * colours. The trace test covers the other source of a RunPlot: JSON lines turned into a path with
 * speeds and labels.
 */
#include "app/CoursePlot.h"
#include "engine/core/Log.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

const std::filesystem::path kHere = std::filesystem::path(__FILE__).parent_path();

// Converts colour channels from 0..1 to bytes, rounding to nearest as a canvas pixel is compared
// exactly: 0.5 becomes 128. Alpha is taken as opaque, whatever the colour holds.
std::array<std::uint8_t, 4> Bytes(const app::PlotCanvas::Rgba& colour) {
    const auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(v * 255.0f)); };
    return {byte(colour.x), byte(colour.y), byte(colour.z), 255};
}

TEST(PlotTest, TheRoadThePathAndTheGroundAreWhereTheWorldPutsThem) {
    engine::Log::SetConsoleEnabled(false);
    std::string error;
    const auto course = app::LoadCourse(kHere / "playtest" / "crusher-road.stage.json", error);
    // Console logging comes back on before the ASSERT, which may leave the test at once and would
    // otherwise keep it off for later tests.
    engine::Log::SetConsoleEnabled(true);
    ASSERT_TRUE(course) << error;
    EXPECT_EQ(course->road.size(), 2u) << "one box collider: its top face";

    // Slow up to z = 10, fast from there, a little left of the centre line.
    app::RunPlot run;
    // The path runs along x = -1, which leaves the road at x = 2 free of it for the road colour
    // check.
    for (int z = 2; z <= 40; ++z) {
        run.path.push_back({{-1.0f, 0.0f, static_cast<float>(z)}, z < 10 ? 1.0f : 6.0f});
    }
    app::PlotCanvas canvas = app::DrawCourse(*course, {}, 600);
    app::DrawRun(canvas, run);
    // The canvas is captured by reference, so the lookup sees what has been drawn by the time of
    // the call.
    const auto at = [&](float x, float z) {
        const engine::Vec2 pixel = canvas.ToPixel({x, 0.0f, z});
        return canvas.At(static_cast<int>(pixel.x), static_cast<int>(pixel.y));
    };
    struct Case {
        const char* what;
        float x;
        float z;
        app::PlotCanvas::Rgba colour;
    };
    for (const Case& c : {
             Case{"road right of the path", 2.0f, 30.0f, app::plot_colours::kRoad},
             Case{"ground beside the road", 4.5f, 30.0f, app::plot_colours::kGround},
             Case{"ground past the road's end", 0.0f, 61.5f, app::plot_colours::kGround},
             Case{"the slow stretch of the path", -1.0f, 6.0f, app::plot_colours::Speed(0.0f)},
             Case{"the fast stretch of the path", -1.0f, 30.0f, app::plot_colours::Speed(1.0f)},
         }) {
        EXPECT_EQ(at(c.x, c.z), Bytes(c.colour)) << c.what;
    }
    // The road's edge is drawn, and the crusher across the road is not road.
    const engine::Vec2 edge = canvas.ToPixel({3.0f, 0.0f, 30.0f});
    bool outlined = false;
    // The edge line may land a pixel or so beside the truncated position, so four neighbouring
    // pixels are searched and one match is enough.
    for (int dx = -2; dx <= 1; ++dx) {
        outlined = outlined || canvas.At(static_cast<int>(edge.x) + dx, static_cast<int>(edge.y)) ==
                                   Bytes(app::plot_colours::kRoadEdge);
    }
    EXPECT_TRUE(outlined);
    EXPECT_NE(at(2.0f, 25.0f), Bytes(app::plot_colours::kRoad));
}

TEST(PlotTest, ASpeedUpReadsApartFromRunningWhateverAFewSidewaysSnaps) {
    engine::Log::SetConsoleEnabled(false);
    std::string error;
    const auto course = app::LoadCourse(kHere / "playtest" / "crusher-road.stage.json", error);
    engine::Log::SetConsoleEnabled(true);
    ASSERT_TRUE(course) << error;
    // Running at 6 m/s, sped up to 9 from z = 20 to 28, and two frames of a lane change's snap
    // at 60 m/s near the end.
    app::RunPlot run;
    for (int i = 0; i < 96; ++i) {
        const float z = 2.0f + 0.4f * static_cast<float>(i);
        // Points 82 and 83 lie at z = 34.8 and 35.2, around the z = 35 probed below. If the 60 m/s
        // snaps set the top of the scale, 9 m/s would sit at (9 - 6) / (60 - 6), about 0.06, and
        // look like running. The checks want it at the full 1.0, with the snaps capped there too.
        const float speed = i == 82 || i == 83 ? 60.0f : z >= 20.0f && z < 28.0f ? 9.0f : 6.0f;
        run.path.push_back({{-1.0f, 0.0f, z}, speed});
    }
    app::PlotCanvas canvas = app::DrawCourse(*course, {}, 600);
    app::DrawRun(canvas, run);
    const auto at = [&](float z) {
        const engine::Vec2 pixel = canvas.ToPixel({-1.0f, 0.0f, z});
        return canvas.At(static_cast<int>(pixel.x), static_cast<int>(pixel.y));
    };
    EXPECT_EQ(at(12.0f), Bytes(app::plot_colours::Speed(0.0f))) << "running";
    EXPECT_EQ(at(24.0f), Bytes(app::plot_colours::Speed(1.0f))) << "the speed-up";
    EXPECT_EQ(at(35.0f), Bytes(app::plot_colours::Speed(1.0f))) << "a snap, off the scale";
}

TEST(PlotTest, ATraceGivesTheRunnersPathItsSpeedAndLabelsAtItsPlace) {
    const testing_support::ScratchFolder folder("runner-plot-test");
    const auto file = folder / "trace.jsonl";
    {
        // The inner block closes the stream, so the whole trace is on disk before it is read.
        std::ofstream out(file);
        out << R"({"frame":0,"t":0,"stage":"course.stage.json","screen":"prompt"})"
            << "\n";
        for (int frame = 1; frame <= 20; ++frame) {
            // These two lines precede frame 10's own position line. The labels must still land at
            // z = 10 * 0.3 = 3.0, not at frame 9's 2.7.
            if (frame == 10) {
                out << R"({"frame":10,"t":0.5,"pickUp":"Items/Coin","itemType":"Coin","point":5.0,"runner":"Player","speed":6.0})"
                    << "\n"
                    << R"({"frame":10,"t":0.5,"event":"EventName_OnFinished","payload":"none"})"
                    << "\n";
            }
            out << R"({"frame":)" << frame << R"(,"t":)" << frame * 0.05
                << R"(,"objects":[{"path":"Other","position":[9,9,9]},{"path":"Player","position":[1.0,0.0,)"
                << frame * 0.3 << "]}]}\n";
        }
        // A new stage line ends the run; reading on would add a 21st point at (50, 0, 50) and a
        // huge speed.
        out << R"({"frame":21,"t":1.05,"stage":"next.stage.json","screen":"prompt"})"
            << "\n"
            << R"({"frame":21,"t":1.05,"objects":[{"path":"Player","position":[50,0,50]}]})"
            << "\n";
    }
    std::string error;
    const auto run = app::ReadTrace(file, "Player", error);
    ASSERT_TRUE(run) << error;
    EXPECT_EQ(run->stage, "course.stage.json");
    ASSERT_EQ(run->path.size(), 20u) << "up to the next stage";
    EXPECT_NEAR(run->path.back().speed, 6.0f, 1e-3f) << "0.3 m per 0.05 s";
    ASSERT_EQ(run->labels.size(), 2u);
    // The label joins the item type and its points, written without decimals; the event's label
    // loses its EventName_ prefix.
    EXPECT_EQ(run->labels[0].text, "Coin 5");
    EXPECT_EQ(run->labels[1].text, "OnFinished");
    EXPECT_FLOAT_EQ(run->labels[0].at.z, 3.0f) << "where the runner was in that frame";

    EXPECT_FALSE(app::ReadTrace(file, "Nobody", error));
    EXPECT_NE(error.find("--watch Nobody"), std::string::npos) << error;
    std::ofstream(file) << "not json\n";
    EXPECT_FALSE(app::ReadTrace(file, "Player", error));
    EXPECT_NE(error.find(":1: not a trace line"), std::string::npos) << error;
}

}  // namespace
