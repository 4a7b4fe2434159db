/*
 * Plays recorded input on shipped stages up to a fail screen and checks that its panel hides
 * neither the defeated body nor the followers around it. Each case gives a stage, a timeline and
 * the time to stop at. A callback replaces one snapshot after every frame, so the snapshot left
 * when the simulation returns is that of the last frame. The test then holds the overlay's
 * rectangles against projected points, both in pixels of one screen size.
 */
#include "HeadlessRunTest.h"
#include "app/Simulator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Overlay.h"
#include "game/zombie/FollowerCharacterController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using engine::Vec3;

const std::filesystem::path kSource = std::filesystem::path(__FILE__).parent_path() / "../..";

// What the fail screen's frame shows: the overlay's rectangles and texts, and where the defeated
// body and the followers gathered within a few metres of it stand on the screen.
struct FailFrame {
    // Stays false when the frame had no main camera or no player, which tells such a frame from
    // one with an empty overlay.
    bool seen = false;
    std::vector<engine::Rect> rects;
    std::vector<std::string> texts;
    // x and y are screen pixels; z is above 0 for a point in front of the camera.
    Vec3 body{0.0f};
    std::vector<Vec3> crowd;
};

// A distance in the world, not on the screen, measured from the body.
constexpr float kCrowdReach = 3.0f;

// Copies what it finds into plain values, so the test can read them after the simulation has
// returned without touching its objects.
FailFrame Look() {
    FailFrame frame;
    const engine::Camera* camera = engine::Camera::main();
    engine::GameObject* player = engine::GameObject::FindWithTag("Player");
    if (!camera || !player) {
        return frame;
    }
    frame.seen = true;
    for (const engine::Overlay::Item& item : engine::Overlay::Find()->items()) {
        if (item.kind == engine::Overlay::Item::Kind::Rect) {
            frame.rects.push_back(item.rect);
        } else {
            frame.texts.push_back(item.text);
        }
    }
    // The child named Pelvis tells where the body lies, which need not be where the player's root
    // is; without such a child the root's position is used.
    const engine::Transform* pelvis = player->transform()->Find("Pelvis");
    const Vec3 body = pelvis ? pelvis->position() : player->transform()->position();
    frame.body = camera->WorldToScreenPoint(body);
    for (engine::Transform* root : engine::Runtime::Current().ActiveScene().roots()) {
        for (const auto* follower :
             root->gameObject()->GetComponentsInChildren<game::FollowerCharacterController>()) {
            // One unit above the follower's origin; the same raised point is used for the reach
            // and for the projection.
            const Vec3 at = follower->transform()->position() + Vec3(0.0f, 1.0f, 0.0f);
            if (glm::distance(at, body) < kCrowdReach) {
                frame.crowd.push_back(camera->WorldToScreenPoint(at));
            }
        }
    }
    return frame;
}

struct FailCase {
    const char* name;
    const char* stage;
    const char* timeline;  // under the source folder
    double at;
    bool crowd;  // followers gather at the body
};

class FailScreenTest : public app_tests::HeadlessRunTest,
                       public ::testing::WithParamInterface<FailCase> {};

// The fail screens of the README's screenshots: the panel leaves the defeated body and the
// crowd at it in view, and says how to retry.
TEST_P(FailScreenTest, ThePanelLeavesTheBodyAndTheCrowdInView) {
    const FailCase& c = GetParam();
    app::SimulationOptions options;
    options.timeline = kSource / c.timeline;
    options.seconds = c.at;
    // The screen rectangle in the checks below repeats these numbers, and the two have to change
    // together.
    options.screen = std::pair{540, 960};
    FailFrame frame;
    // The lambda refers to the local frame, which therefore has to outlive the call to Simulate().
    options.afterFrame = [&frame] { frame = Look(); };
    std::string error;
    auto plan = app::PlanForStage(kSource / "content/stages" / c.stage, error);
    ASSERT_TRUE(plan) << error;
    ASSERT_TRUE(app::Simulate(options, *plan, nullptr, error)) << error;

    ASSERT_TRUE(frame.seen);
    for (const char* text : {"Tap to retry", "or press R"}) {
        EXPECT_TRUE(std::find(frame.texts.begin(), frame.texts.end(), text) != frame.texts.end())
            << "the panel says " << text;
    }
    // Without this check an empty crowd would pass the loop below unnoticed.
    if (c.crowd) {
        EXPECT_FALSE(frame.crowd.empty()) << "the followers gathered at the body";
    }
    std::vector<Vec3> points = frame.crowd;
    points.push_back(frame.body);
    const engine::Rect screen{0.0f, 0.0f, 540.0f, 960.0f};
    for (const Vec3& point : points) {
        const engine::Vec2 at{point.x, point.y};
        // Exact comparison works because the body's point was copied and not computed again. Only
        // the body has to be inside the frame; a follower past the edge is merely checked against
        // the panels.
        if (point == frame.body) {
            ASSERT_TRUE(point.z > 0.0f && screen.Contains(at)) << "the body is in the frame";
        }
        for (const engine::Rect& rect : frame.rects) {
            EXPECT_FALSE(rect.Contains(at))
                << "a panel at " << rect.x << ", " << rect.y << " (" << rect.width << " x "
                << rect.height << ") covers " << at.x << ", " << at.y;
        }
    }
}

// The first member becomes the end of the test's name, so it has to be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(
    ShippedStages, FailScreenTest,
    ::testing::Values(
        FailCase{"Zombie", "zombie.stage.json", "docs/screenshots/zombie-crush.jsonl", 26.0, true},
        FailCase{"Runner", "runner.stage.json", "docs/screenshots/runner-crush.jsonl", 36.5, false},
        FailCase{"Chase", "zombie-chase.stage.json", "docs/screenshots/chase-let-go.jsonl", 10.5,
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
