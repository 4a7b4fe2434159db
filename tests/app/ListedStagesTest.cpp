/*
 * Plays the stages named in stages.json headless, with the pilot steering, and checks what a
 * player would see. ListedStages loads the list, Run turns one stage into a vector of per-frame
 * samples, and the tests judge those samples after the simulation has ended. One test needs just
 * the opening moment, to ask for course progress; the other plays up to 40 seconds and compares
 * the camera with the runner, first through a scripted jump and then along the whole run.
 */
#include "HeadlessRunTest.h"
#include "app/CourseProgress.h"
#include "app/Simulator.h"
#include "app/StageList.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using engine::Vec3;

const std::filesystem::path kContent =
    std::filesystem::path(__FILE__).parent_path() / "../../content";

// The pilot plays; Space makes the runner jump at kJumpAt, on the first straight of every stage.
constexpr double kJumpAt = 3.0;
constexpr double kJumpEnd = kJumpAt + 1.0;

struct Frame {
    double time = 0.0;
    Vec3 runner{0.0f};
    Vec3 heading{0.0f};
    Vec3 camera{0.0f};
    // The HUD can show how far along the course the runner is (read on the first frame).
    bool progress = false;
};

class ListedStagesTest : public app_tests::HeadlessRunTest {
protected:
    // Every frame of a run of `stage` up to its finish (or `seconds`), the pilot playing.
    std::vector<Frame> Run(const std::filesystem::path& stage, double seconds) {
        const auto timeline = folder_ / "jump.jsonl";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the simulator reads it. Doubled braces are fmt's escape for literal
        // ones.
        std::ofstream(timeline) << fmt::format(
            "{{\"t\": {}, \"event\": \"keyDown\", \"key\": \"Space\"}}\n"
            "{{\"t\": {}, \"event\": \"keyUp\", \"key\": \"Space\"}}\n",
            kJumpAt, kJumpAt + 0.1);
        app::SimulationOptions options;
        options.autoplay = true;
        options.timeline = timeline;
        options.seconds = seconds;
        options.untilEvent = "EventName_OnFinished";
        options.screen = std::pair{540, 960};
        std::vector<Frame> frames;
        options.afterFrame = [&frames] {
            const engine::GameObject* runner = engine::GameObject::FindWithTag("Player");
            const engine::GameObject* camera = engine::GameObject::FindWithTag("MainCamera");
            // Frames lacking either object are skipped, so a stage without them yields an empty
            // vector. Both tests assert against that before they use front().
            if (runner && camera) {
                frames.push_back(
                    {engine::Time::timeAsDouble(), runner->transform()->position(),
                     runner->transform()->forward(), camera->transform()->position(),
                     frames.empty() && app::CourseProgress::OfActiveScene().available()});
            }
        };
        std::string error;
        auto plan = app::PlanForStage(stage, error);
        EXPECT_TRUE(plan) << error;
        // Failures here are EXPECTs, since gtest's ASSERT macros return void and cannot be used in
        // a function that returns a value.
        if (plan) {
            EXPECT_TRUE(app::Simulate(options, *plan, nullptr, error)) << error;
        }
        return frames;
    }
};

std::vector<app::StageList::Stage> ListedStages() {
    std::string error;
    const auto list = app::StageList::Load(kContent / "stages/stages.json", error);
    EXPECT_TRUE(list) << error;
    return list ? list->stages() : std::vector<app::StageList::Stage>{};
}

TEST_F(ListedStagesTest, EachShowsTheRunnersProgressAlongItsCourse) {
    for (const app::StageList::Stage& stage : ListedStages()) {
        const std::vector<Frame> frames = Run(stage.file, 0.1);
        ASSERT_FALSE(frames.empty()) << stage.file;
        EXPECT_TRUE(frames.front().progress) << stage.file.filename() << " has no course path";
    }
}

// Of the shipped stages' main cameras: a jump does not lift the camera, which the runner rises
// away from; and the camera stays behind the runner as it runs, through every bend.
TEST_F(ListedStagesTest, TheShippedStagesShowAJumpAndKeepTheCameraBehindTheRunner) {
    for (const app::StageList::Stage& stage : ListedStages()) {
        SCOPED_TRACE(stage.file.filename().string());
        const std::vector<Frame> frames = Run(stage.file, 40.0);
        const auto takeOff = std::find_if(frames.begin(), frames.end(),
                                          [](const Frame& f) { return f.time >= kJumpAt; });
        ASSERT_NE(takeOff, frames.end());
        float rise = 0.0f;
        float cameraMove = 0.0f;
        // Both measures are taken from the take-off frame, over one second. The camera may drift
        // up or down by less than a tenth of the rise: with a rise of 1.5, by less than 0.15.
        for (auto f = takeOff; f != frames.end() && f->time <= kJumpEnd; ++f) {
            rise = std::max(rise, f->runner.y - takeOff->runner.y);
            cameraMove = std::max(cameraMove, std::abs(f->camera.y - takeOff->camera.y));
        }
        EXPECT_GT(rise, 0.5f) << "the runner jumps";
        EXPECT_LT(cameraMove, 0.1f * rise) << "the camera stays level through the jump";

        // Height is dropped from the directions, so that slopes and the camera's elevation do not
        // count, just the bearing on the ground.
        const Vec3 start =
            glm::normalize(Vec3(frames.front().heading.x, 0.0f, frames.front().heading.z));
        float turned = 0.0f;
        for (const Frame& f : frames) {
            const Vec3 heading = glm::normalize(Vec3(f.heading.x, 0.0f, f.heading.z));
            // Rounding can push the dot product of two unit vectors slightly past 1, where acos
            // gives NaN; hence the clamp.
            turned = std::max(
                turned, glm::degrees(std::acos(std::clamp(glm::dot(heading, start), -1.0f, 1.0f))));
            const Vec3 back = f.camera - f.runner;
            const Vec3 toCamera = glm::normalize(Vec3(back.x, 0.0f, back.z));
            // Directly behind gives -1. The limit of -0.95 allows about 18 degrees to either side,
            // as acos(0.95) is 18.2 degrees.
            if (glm::dot(toCamera, heading) >= -0.95f) {
                ADD_FAILURE() << "the camera is not behind the runner at " << f.time << " s, "
                              << turned << " degrees into the run";
                // One report per stage is enough; the loop goes on with the next stage.
                break;
            }
        }
    }
}

}  // namespace
