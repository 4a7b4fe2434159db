/*
 * Plays a tap followed by a press and drag at the same spot, then checks how far the camera has
 * moved. The same gesture runs once over empty space and once over a box with a collider, where
 * the view must stay put.
 */
#include "game/input/TapDragPan.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/PointerEvents.h"
#include "support/Expect.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <vector>

using engine::InputDevice;
using engine::Vec2;
using engine::Vec3;
using game::TapDragPan;
using testing_support::ExpectNear;
using testing_support::TestContext;

namespace {

TEST(TapDragPanTest, ATapThenDragSlidesTheViewAgainstThePointerUnlessItGrabsAnObject) {
    struct Row {
        const char* what;
        Vec2 secondPress;  // and the tap before it
        Vec3 cameraMoved;
    };
    // A box straight ahead of the camera covers the middle of the screen.
    const std::vector<Row> rows{
        {"beside the box", {20, 20}, {-1.0f, 0.5f, 0}},
        {"on the box", {100, 100}, {0, 0, 0}},
    };
    for (const Row& row : rows) {
        TestContext context;
        engine::Screen::SetResolution(200, 200);
        context.runtime().Module<engine::PointerEvents>();
        engine::GameObject* cameraObject = engine::GameObject::Create("Camera");
        cameraObject->SetTag(engine::Camera::kMainCameraTag);
        cameraObject->AddComponent<engine::Camera>();
        auto* pan = cameraObject->AddComponent<TapDragPan>();
        // The drag of (100, −50) pixels becomes (1, −0.5) units, and the camera moves the opposite
        // way, to (−1, 0.5).
        pan->unitsPerPixel = 0.01f;
        engine::GameObject* box = engine::GameObject::Create("Box");
        box->transform()->SetPosition({0, 0, 10});
        box->AddComponent<engine::BoxCollider>();
        context.Step();

        InputDevice::MoveMouse(row.secondPress);  // the tap, where the drag then starts
        InputDevice::PressMouseButton(0);
        // The button stays down for two frames and the pointer does not move, which makes this
        // press a tap.
        context.Step(2);
        InputDevice::ReleaseMouseButton(0);
        context.Step();
        InputDevice::MoveMouse(row.secondPress);
        InputDevice::PressMouseButton(0);
        // The second press gets a frame of its own before the pointer moves, so the drag is
        // measured from the press position.
        context.Step();
        InputDevice::MoveMouse(row.secondPress + Vec2(100, -50));
        context.Step();
        ExpectNear(cameraObject->transform()->position(), row.cameraMoved);
        // The resolution is static state, so it is put back before the next row builds its world.
        engine::Screen::Reset();
    }
}

}  // namespace
