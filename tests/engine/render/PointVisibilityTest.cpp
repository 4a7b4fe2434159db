/*
 * Checks which world points count as visible from the main camera. Points near a border come from
 * the camera's own viewport mapping, so the cases hold whatever its field of view is.
 */
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/PointVisibility.h"
#include "engine/render/Screen.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

using engine::Camera;
using engine::Vec3;

namespace {

TEST(PointVisibilityTest, VisibleOnlyStrictlyInsideTheMainCamerasViewAndInFront) {
    testing_support::TestContext context;
    engine::Screen::SetResolution(1000, 1000);
    // No camera exists yet, so even a point straight ahead is not visible.
    EXPECT_FALSE(engine::Utils::IsPointVisibleFromMainCamera(Vec3(0.0f, 0.0f, 5.0f)));

    engine::GameObject* object = engine::GameObject::Create("Camera");
    // The tag is what makes this camera the main one.
    object->SetTag(Camera::kMainCameraTag);
    Camera* camera = object->AddComponent<Camera>();
    // The view spans 0 to 1 in x and y, and z is the distance ahead: x = -0.001 lies just outside
    // the left border.
    const auto viewportPoint = [&](float x, float y, float z) {
        return camera->ViewportToWorldPoint(Vec3(x, y, z));
    };
    struct Case {
        const char* name;
        Vec3 point;
        bool visible;
    };
    const Case cases[] = {
        {"ahead", {0.0f, 0.0f, 5.0f}, true},
        {"near the left border", viewportPoint(0.001f, 0.5f, 5.0f), true},
        {"near the top border", viewportPoint(0.5f, 0.999f, 5.0f), true},
        {"past the left border", viewportPoint(-0.001f, 0.5f, 5.0f), false},
        {"past the top border", viewportPoint(0.5f, 1.001f, 5.0f), false},
        {"behind", {0.0f, 0.0f, -5.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::Utils::IsPointVisibleFromMainCamera(c.point), c.visible);
    }
    // The resolution is global and would carry over into later tests.
    engine::Screen::Reset();
}

}  // namespace
