/*
 * Loads the drag stage and checks that its boxes can be moved by mouse and by keyboard. Each test
 * builds a DragStage, whose constructor registers the game components, loads the stage and lets
 * the boxes come to rest. The test then feeds simulated input to InputDevice and advances the
 * context, since input takes effect only as frames run. Positions before and after are compared
 * with small tolerances to absorb physics settling.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/StageLoader.h"
#include "game/GameComponents.h"
#include "game/input/ObjectDragger.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using engine::InputDevice;
using engine::Vec2;
using engine::Vec3;
using testing_support::TestContext;

namespace {

const std::filesystem::path kStage =
    std::filesystem::path(__FILE__).parent_path() / "../../../content/stages/drag.stage.json";

class DragStage {
public:
    DragStage() {
        game::RegisterGameComponents();
        // Registration comes first because the stage refers to game components such as
        // ObjectDragger.
        const engine::StageLoadResult result = engine::LoadStage(kStage);
        EXPECT_TRUE(result.ok()) << result.Report();
        context.Simulate(0.5f);  // the boxes settle on the floor
    }
    // The destructor body runs before the members are destroyed, so the screen is reset while the
    // context still exists.
    ~DragStage() { engine::Screen::Reset(); }

    static engine::Transform* Box(const char* name) {
        engine::GameObject* box = engine::GameObject::Find(name);
        EXPECT_NE(box, nullptr) << name;
        return box->transform();
    }
    static Vec2 ScreenOf(const engine::Transform* box) {
        return Vec2(engine::Camera::main()->WorldToScreenPoint(box->position()));
    }

    // As a member it is built before the constructor body, so the engine is running when the stage
    // loads.
    TestContext context;
};

TEST(DragStageTest, EveryBoxFollowsAMouseDragAcrossTheFloorAndStaysWhereItIsLetGo) {
    for (const char* name : {"Red Box", "Blue Box", "Green Box", "Yellow Box"}) {
        // A new stage for each name keeps one drag from disturbing the start position of the next
        // box.
        DragStage stage;
        engine::Transform* box = DragStage::Box(name);
        const Vec3 start = box->position();
        const Vec2 grab = DragStage::ScreenOf(box);
        InputDevice::MoveMouse(grab);
        InputDevice::PressMouseButton(0);
        for (int i = 1; i <= 20; ++i) {
            // The offset counts from the grab point, not from the last frame: 15 down at i = 1,
            // 300 down at i = 20.
            InputDevice::MoveMouse(grab + Vec2(0, -15.0f * i));  // toward the camera, between boxes
            stage.context.Step();
        }
        ASSERT_TRUE(box->gameObject()->GetComponent<game::ObjectDragger>()->isDragging()) << name;
        EXPECT_NEAR(box->position().y, 0.5f, 0.02f) << name;
        EXPECT_LT(box->position().z, start.z - 1.0f) << name;
        InputDevice::ReleaseMouseButton(0);
        const Vec3 released = box->position();
        stage.context.Simulate(1.5f);
        EXPECT_NEAR(box->position().x, released.x, 0.05f) << name;
        EXPECT_NEAR(box->position().z, released.z, 0.05f) << name;
        EXPECT_NEAR(box->position().y, 0.5f, 0.02f) << name << " rests on the floor";
    }
}

TEST(DragStageTest, TheArrowsMoveTheYellowBox) {
    DragStage stage;
    engine::Transform* yellow = DragStage::Box("Yellow Box");
    const Vec3 start = yellow->position();
    InputDevice::PressKey(engine::KeyCode::RightArrow);
    stage.context.Simulate(0.5f);
    InputDevice::ReleaseKey(engine::KeyCode::RightArrow);
    InputDevice::PressKey(engine::KeyCode::RightAlt);
    InputDevice::PressKey(engine::KeyCode::UpArrow);
    stage.context.Simulate(0.25f);
    InputDevice::ReleaseKey(engine::KeyCode::UpArrow);
    InputDevice::ReleaseKey(engine::KeyCode::RightAlt);
    stage.context.Step();
    // Two units a second, for whole frames of at least the time held.
    EXPECT_NEAR(yellow->position().x - start.x, 1.0f, 0.05f);
    // With right Alt held the up arrow raises the box instead of pushing it along z: 0.25 s at 2
    // units a second is 0.5.
    EXPECT_NEAR(yellow->position().y - start.y, 0.5f, 0.05f);
    EXPECT_NEAR(yellow->position().z, start.z, 1e-4f);
    EXPECT_EQ(DragStage::Box("Red Box")->position(), Vec3(-2.25f, 0.5f, 0.0f));
}

}  // namespace
