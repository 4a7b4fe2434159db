/*
 * Drives the component through RenderModel::NotifyWillRender, with no real drawing, and reads the
 * mode it leaves on the camera. The camera stays at its default pose, so an object at z = 10 is in
 * view and one at z = -10 is not.
 */
#include "game/services/SetDepthTextureMode.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderModel.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <vector>

using engine::Camera;
using engine::DepthTextureMode;
using engine::RenderModel;
using engine::Vec3;
using game::SetDepthTextureMode;
using testing_support::TestContext;

namespace {

TEST(SetDepthTextureModeTest, ACameraAboutToDrawTheObjectTakesItsModeInPlaceOfItsOwn) {
    using M = DepthTextureMode;
    // Each row gives the camera's mode before and after one notification. The two differ only
    // where the component is enabled and the object is in view.
    struct Row {
        const char* what;
        M mode;
        M cameraBefore;
        bool enabled;
        Vec3 objectAt;
        M cameraAfter;
    };
    const Vec3 ahead{0, 0, 10};
    const Vec3 behind{0, 0, -10};
    // The merge row needs flags that the new mode lacks: starting from Depth and MotionVectors, an
    // OR would leave MotionVectors set, while replacement leaves exactly DepthNormals.
    const std::vector<Row> rows{
        {"depth asked for", M::Depth, M::None, true, ahead, M::Depth},
        {"none clears depth", M::None, M::Depth, true, ahead, M::None},
        {"replaced, not merged", M::DepthNormals, M::Depth | M::MotionVectors, true, ahead,
         M::DepthNormals},
        {"combined flags", M::Depth | M::MotionVectors, M::None, true, ahead,
         M::Depth | M::MotionVectors},
        {"a disabled component", M::Depth, M::None, false, ahead, M::None},
        {"an object the camera does not see", M::Depth, M::None, true, behind, M::None},
    };
    for (const Row& row : rows) {
        TestContext context;
        auto* camera = engine::GameObject::Create("Camera")->AddComponent<Camera>();
        camera->depthTextureMode = row.cameraBefore;
        engine::GameObject* object = engine::CreatePrimitive(engine::PrimitiveType::Cube);
        object->transform()->SetPosition(row.objectAt);
        auto* setter = object->AddComponent<SetDepthTextureMode>();
        setter->mode = row.mode;
        setter->SetEnabled(row.enabled);
        RenderModel::NotifyWillRender(*camera);
        EXPECT_EQ(camera->depthTextureMode, row.cameraAfter) << row.what;
    }
}

TEST(SetDepthTextureModeTest, TheCameraKeepsTheModeAfterTheObjectLeavesItsView) {
    TestContext context;
    auto* camera = engine::GameObject::Create("Camera")->AddComponent<Camera>();
    engine::GameObject* object = engine::CreatePrimitive(engine::PrimitiveType::Cube);
    object->transform()->SetPosition({0, 0, 10});
    object->AddComponent<SetDepthTextureMode>();
    RenderModel::NotifyWillRender(*camera);
    // The mode was never set here, so this also pins the component's default. It is an assertion
    // because the later check proves nothing unless the camera first took Depth.
    ASSERT_EQ(camera->depthTextureMode, DepthTextureMode::Depth) << "depth by default";
    object->transform()->SetPosition({0, 0, -10});
    // The object is now behind the camera, so nothing writes the mode, and nothing puts the
    // earlier None back either.
    RenderModel::NotifyWillRender(*camera);
    EXPECT_EQ(camera->depthTextureMode, DepthTextureMode::Depth);
    EXPECT_EQ(Camera::current(), nullptr) << "no camera renders outside the notification";
}

}  // namespace
