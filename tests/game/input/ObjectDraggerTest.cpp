/*
 * Drives a dragger with simulated mouse input and checks where its box goes, when it lets go and
 * what happens to its rigidbody. Each case builds a world of its own, adds one box, and then
 * alternates input calls with frames, because the dragger reacts to input only when a frame is
 * stepped. By default a drag starts from a press on the collider; with screenTouchOperation set it
 * polls the pointer and may start anywhere on the screen. Expected distances are pixels multiplied
 * by kUnit.
 */
#include "game/input/ObjectDragger.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/PointerEvents.h"
#include "support/Expect.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

using engine::InputDevice;
using engine::Vec2;
using engine::Vec3;
using game::ObjectDragger;
using testing_support::ExpectNear;
using testing_support::TestContext;
using FixedAxis = ObjectDragger::FixedAxis;

namespace {

// A 200 × 200 screen and a main camera at (0, 0, −10) looking along +z: on the plane z = 0 a
// pixel is kUnit world units wide.
const float kUnit = 2.0f * std::tan(30.0f * engine::math::kDeg2Rad) * 10.0f / 200.0f;

// Holds the engine context, the main camera and the screen size for one case. The screen size is
// set through static calls and outlives the context, so the destructor puts it back; otherwise it
// would carry over into later tests.
class DraggerWorld {
public:
    DraggerWorld() {
        engine::Screen::SetResolution(200, 200);
        engine::GameObject* cameraObject = engine::GameObject::Create("Camera");
        cameraObject->SetTag(engine::Camera::kMainCameraTag);
        cameraObject->transform()->SetPosition({0, 0, -10});
        camera = cameraObject->AddComponent<engine::Camera>();
        // The returned module is not kept: the call is made for its effect on the runtime, so that
        // presses on colliders can reach the dragger.
        context.runtime().Module<engine::PointerEvents>();
    }
    ~DraggerWorld() { engine::Screen::Reset(); }

    // A unit box with a dragger, set up by `configure` before it wakes (the dragger reads the
    // rigidbody and its drive when it does), and started by a first frame.
    template <class Configure>
    ObjectDragger* Box(const Vec3& position, bool withRigidbody, Configure configure) {
        engine::GameObject* box = engine::GameObject::Create("Box");
        box->SetActive(false);
        box->transform()->SetPosition(position);
        box->AddComponent<engine::BoxCollider>();
        if (withRigidbody) {
            // Without gravity the body moves only as the dragger drives it, so velocities can be
            // compared with exact values such as (5, 0, 0) and zero.
            box->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
        }
        auto* dragger = box->AddComponent<ObjectDragger>();
        configure(*dragger);
        box->SetActive(true);
        context.Step(1, 0.02f);
        return dragger;
    }
    // Drops the depth of the projected point, leaving pixels that can be given to the mouse
    // directly.
    Vec2 ScreenOf(const Vec3& world) const { return Vec2(camera->WorldToScreenPoint(world)); }

    TestContext context;
    engine::Camera* camera = nullptr;
};

TEST(ObjectDraggerTest, ADragOnTheColliderKeepsTheGrabOffsetAndHoldsTheFixedAxis) {
    struct Row {
        const char* what;
        FixedAxis axis;
        float axisPosition;
        Vec3 start;
        // Where the box ends after a press 5 pixels right of its centre and a drag of 20 pixels
        // right and 10 down; an axis left out is not checked.
        std::optional<float> x, y, z;
    };
    // One pixel is about 0.0577 units, so the free drag ends near x = 1 + 1.155 and y = 0.5 −
    // 0.577. The fixed rows expect the same movement with one coordinate replaced by the fixed
    // position. The last box starts at z = 4, where a pixel covers more than kUnit, so only its z
    // is compared.
    const std::vector<Row> rows{
        {"free in the view plane",
         FixedAxis::Z,
         0.0f,
         {1, 0.5f, 0},
         1 + 20 * kUnit,
         0.5f - 10 * kUnit,
         0.0f},
        {"on the plane y = 0.5", FixedAxis::Y, 0.5f, {1, 0.5f, 0}, 1 + 20 * kUnit, 0.5f, 0.0f},
        {"on the line x = 1", FixedAxis::X, 1.0f, {1, 0.5f, 0}, 1.0f, 0.5f - 10 * kUnit, 0.0f},
        {"pulled onto z = 0 from further away", FixedAxis::Z, 0.0f, {1, 0.5f, 4}, {}, {}, 0.0f},
    };
    for (const Row& row : rows) {
        DraggerWorld world;
        ObjectDragger* dragger = world.Box(row.start, false, [&](ObjectDragger& d) {
            d.fixedAxis = row.axis;
            d.fixedAxisPosition = row.axisPosition;
        });
        // On the plane z = 0 half the box is about 8.7 pixels wide, so 5 pixels off centre still
        // hits it. The offset matters: if the centre jumped to the pointer, the box would travel
        // 25 pixels instead of 20.
        const Vec2 press = world.ScreenOf(row.start) + Vec2(5, 0);
        InputDevice::MoveMouse(press);
        InputDevice::PressMouseButton(0);
        world.context.Step();
        ASSERT_TRUE(dragger->isDragging()) << row.what;
        InputDevice::MoveMouse(press + Vec2(20, -10));
        world.context.Step();
        const Vec3 at = dragger->transform()->position();
        if (row.x) {
            EXPECT_NEAR(at.x, *row.x, 1e-4f) << row.what;
        }
        if (row.y) {
            EXPECT_NEAR(at.y, *row.y, 1e-4f) << row.what;
        }
        if (row.z) {
            EXPECT_NEAR(at.z, *row.z, 1e-4f) << row.what;
        }
        InputDevice::ReleaseMouseButton(0);
        // The release shows in isDragging only once a frame has run.
        world.context.Step();
        EXPECT_FALSE(dragger->isDragging()) << row.what;
    }
}

TEST(ObjectDraggerTest, APressBesideTheColliderDragsNothing) {
    DraggerWorld world;
    ObjectDragger* dragger = world.Box({1, 0.5f, 0}, false, [](ObjectDragger&) {});
    // 30 pixels is far beyond the box's half width of roughly 9, so the press misses. The later
    // move with the button still down must not pick the box up either.
    InputDevice::MoveMouse(world.ScreenOf({1, 0.5f, 0}) + Vec2(30, 0));
    InputDevice::PressMouseButton(0);
    world.context.Step();
    InputDevice::MoveMouse({10, 10});
    world.context.Step();
    EXPECT_FALSE(dragger->isDragging());
    ExpectNear(dragger->transform()->position(), {1, 0.5f, 0});
}

TEST(ObjectDraggerTest, AVelocityDriveReachesThePointerInOnePhysicsStepAndStopsOnRelease) {
    DraggerWorld world;
    ObjectDragger* dragger = world.Box({0, 0, 0}, true, [](ObjectDragger& d) {
        d.screenTouchOperation = true;
        d.controlRigidbodyVelocity = true;
    });
    auto* body = dragger->GetComponent<engine::Rigidbody>();
    // The middle of the screen is where the box at the origin is seen, so this grab has no offset
    // and the box's target is the pointer itself.
    InputDevice::MoveMouse({100, 100});
    InputDevice::PressMouseButton(0);
    world.context.Step(1, 0.02f);
    ASSERT_TRUE(dragger->isDragging());
    // 0.1 units to the right, reached in one step of 0.02 s: 5 units per second.
    InputDevice::MoveMouse({100 + 0.1f / kUnit, 100});
    world.context.Step(1, 0.02f);
    ExpectNear(body->velocity(), {5, 0, 0}, 1e-3f);
    ExpectNear(dragger->transform()->position(), {0.1f, 0, 0}, 1e-4f);
    InputDevice::ReleaseMouseButton(0);
    // A single frame after the release must clear the velocity. The five frames that follow would
    // show any drift: at 5 units per second they would carry the box another 0.5 units.
    world.context.Step(1, 0.02f);
    ExpectNear(body->velocity(), {0, 0, 0});
    world.context.Step(5, 0.02f);
    ExpectNear(dragger->transform()->position(), {0.1f, 0, 0}, 1e-4f);
}

TEST(ObjectDraggerTest, TheBodyIsKinematicWhenItIsNotDrivenTheWayItIsAboutToBe) {
    struct Row {
        bool velocity;
        bool atRest, whileDragged, afterRelease;
    };
    // With the velocity drive off, the body is kinematic only during the drag; with it on, only
    // outside the drag. The state after the release has to match the one at rest.
    for (const Row& row : {Row{false, false, true, false}, Row{true, true, false, true}}) {
        DraggerWorld world;
        ObjectDragger* dragger = world.Box(
            {0, 0, 0}, true, [&](ObjectDragger& d) { d.controlRigidbodyVelocity = row.velocity; });
        auto* body = dragger->GetComponent<engine::Rigidbody>();
        world.context.Step();
        EXPECT_EQ(body->isKinematic(), row.atRest) << "velocity drive " << row.velocity;
        // Polling is not switched on here, so the press has to land on the collider, which lies at
        // the middle of the screen.
        InputDevice::MoveMouse({100, 100});
        InputDevice::PressMouseButton(0);
        world.context.Step();
        EXPECT_EQ(body->isKinematic(), row.whileDragged) << "velocity drive " << row.velocity;
        InputDevice::ReleaseMouseButton(0);
        world.context.Step();
        EXPECT_EQ(body->isKinematic(), row.afterRelease) << "velocity drive " << row.velocity;
    }
}

TEST(ObjectDraggerTest, PollingLetsGoOnlyWhenThePointerLeavesTheScreenSideways) {
    struct Row {
        Vec2 pointer;
        bool stillDragging;
    };
    // Both side edges count as inside: 0 and 200 keep the drag, −1 and 201 end it. Height is not
    // limited, so 250 and −50 on a screen 200 high keep it too.
    const std::vector<Row> rows{
        {{200, 100}, true}, {{0, 100}, true},   {{201, 100}, false},
        {{-1, 100}, false}, {{100, 250}, true}, {{100, -50}, true},
    };
    for (const Row& row : rows) {
        DraggerWorld world;
        ObjectDragger* dragger =
            world.Box({0, 0, 0}, false, [](ObjectDragger& d) { d.screenTouchOperation = true; });
        InputDevice::MoveMouse({30, 30});  // beside the box: polling grabs anywhere
        InputDevice::PressMouseButton(0);
        world.context.Step(1, 0.02f);
        ASSERT_TRUE(dragger->isDragging());
        InputDevice::MoveMouse(row.pointer);
        world.context.Step(1, 0.02f);
        EXPECT_EQ(dragger->isDragging(), row.stillDragging)
            << row.pointer.x << ", " << row.pointer.y;
    }
}

// No frame runs between the release and the second press, so the dragger finds the button down in
// every frame it polls. The box therefore follows the whole path from 110 to 150, which is 40
// pixels. A new grab at 150 would have taken a new offset and left the box at 20 × kUnit.
TEST(ObjectDraggerTest, ASecondPressWhileDraggingKeepsTheFirstGrab) {
    DraggerWorld world;
    ObjectDragger* dragger =
        world.Box({0, 0, 0}, false, [](ObjectDragger& d) { d.screenTouchOperation = true; });
    InputDevice::MoveMouse({110, 100});  // grabbed 10 pixels right of the centre
    InputDevice::PressMouseButton(0);
    world.context.Step(1, 0.02f);
    InputDevice::MoveMouse({130, 100});
    world.context.Step(1, 0.02f);
    EXPECT_NEAR(dragger->transform()->position().x, 20 * kUnit, 1e-4f);

    // Released and pressed again between two frames, further right: still the first grab.
    InputDevice::ReleaseMouseButton(0);
    InputDevice::MoveMouse({150, 100});
    InputDevice::PressMouseButton(0);
    world.context.Step(1, 0.02f);
    world.context.Step(1, 0.02f);
    EXPECT_NEAR(dragger->transform()->position().x, 40 * kUnit, 1e-4f);
}

}  // namespace
