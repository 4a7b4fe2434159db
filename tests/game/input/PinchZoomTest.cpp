/*
 * Plays two touches and checks the camera's field of view after each frame. The rows form one
 * continuous gesture, so each result builds on the view and the finger spread left by the row
 * before, and their order matters.
 */
#include "game/input/PinchZoom.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <vector>

using engine::InputDevice;
using engine::Vec2;
using game::PinchZoom;
using testing_support::TestContext;

namespace {

TEST(PinchZoomTest, TheSpreadOfTwoFingersNarrowsTheViewWithinItsLimits) {
    TestContext context;
    engine::GameObject* object = engine::GameObject::Create("Camera");
    auto* camera = object->AddComponent<engine::Camera>();
    camera->fieldOfView = 60.0f;
    auto* zoom = object->AddComponent<PinchZoom>();
    zoom->degreesPerPixel = 0.1f;
    zoom->minFieldOfView = 20.0f;
    zoom->maxFieldOfView = 80.0f;
    context.Step();

    struct Row {
        const char* what;
        float secondFingerX;  // the first finger stays at x = 100
        float fieldOfView;
    };
    // At 0.1 degrees per pixel, 50 pixels more spread takes 60 to 55, and 150 less takes 55 to 70.
    // The last two rows change the spread by 1000 pixels, or 100 degrees, and stop at the limits
    // of 20 and 80.
    const std::vector<Row> rows{
        {"fingers 100 apart land", 200, 60},
        {"spread by 50 pixels", 250, 55},
        {"held still", 250, 55},
        {"pinched by 150 pixels", 100, 70},
        {"spread far beyond the narrowest view", 1100, 20},
        {"pinched far beyond the widest view", 100, 80},
    };
    InputDevice::TouchDown(0, {100, 300});
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        if (i == 0) {
            InputDevice::TouchDown(1, {row.secondFingerX, 300});
        } else {
            InputDevice::TouchMove(1, {row.secondFingerX, 300});
        }
        context.Step();
        EXPECT_NEAR(camera->fieldOfView, row.fieldOfView, 1e-3f) << row.what;
    }
    // One finger lifts: no pinch, no zoom, however the other moves.
    InputDevice::TouchUp(1, {100, 300});
    context.Step(2);
    // Counted as a pinch, these 300 pixels would narrow the view by 30 degrees.
    InputDevice::TouchMove(0, {400, 300});
    context.Step();
    EXPECT_NEAR(camera->fieldOfView, 80.0f, 1e-3f);
}

}  // namespace
