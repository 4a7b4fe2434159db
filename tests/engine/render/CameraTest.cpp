/*
 * Tests the camera's coordinate conversions, the choice of the main and the current camera, and
 * the walk that calls will-render hooks on objects a camera sees. The fixture fixes a portrait
 * screen of 1080 by 1920, on which the expected pixels and view widths rest. The hook tests use
 * probes that store the current camera on each call, so their lists show both how often a hook ran
 * and for which camera.
 */
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderModel.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/WillRenderReceiver.h"
#include "support/Expect.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <glm/gtx/norm.hpp>

#include <vector>

using engine::Camera;
using engine::CurrentCameraScope;
using engine::GameObject;
using engine::RenderModel;
using engine::Screen;
using engine::Vec3;
using testing_support::TestContext;

using testing_support::ExpectNear;

namespace {

// The tag is set before the camera is added, so the camera carries it from the start. By default
// that is the main camera's tag.
Camera* MakeCamera(const char* name = "Camera", const char* tag = Camera::kMainCameraTag) {
    GameObject* object = GameObject::Create(name);
    object->SetTag(tag);
    return object->AddComponent<Camera>();
}

class CameraTest : public ::testing::Test {
protected:
    // Screen keeps its resolution in static state, so TearDown has to reset it or the size would
    // leak into later tests.
    void SetUp() override { Screen::SetResolution(1080, 1920); }
    void TearDown() override { Screen::Reset(); }
    TestContext context;
};

TEST_F(CameraTest, ViewportAndScreenFollowTheViewAxis) {
    Camera* camera = MakeCamera();
    EXPECT_EQ(camera->pixelWidth(), 1080);
    EXPECT_EQ(camera->pixelHeight(), 1920);
    // A point on the view axis lands in the middle, and z carries its distance from the camera,
    // not a normalised depth.
    ExpectNear(camera->WorldToViewportPoint({0, 0, 10}), {0.5f, 0.5f, 10.0f});
    ExpectNear(camera->WorldToScreenPoint({0, 0, 10}), {540.0f, 960.0f, 10.0f});
    // The top edge of the view is tan(30°) × distance above the axis; right is up, x is right.
    const float top = std::tan(30.0f * engine::math::kDeg2Rad) * 10.0f;
    ExpectNear(camera->WorldToViewportPoint({0, top, 10}), {0.5f, 1.0f, 10.0f});
    // Half the width is half the height times the aspect: 5.77 × 1080 / 1920 ≈ 3.25 at distance
    // 10.
    ExpectNear(camera->WorldToViewportPoint({top * 1080.0f / 1920.0f, 0, 10}), {1.0f, 0.5f, 10.0f});
    EXPECT_LT(camera->WorldToViewportPoint({0, 0, -5}).z, 0.0f);

    // A viewport rect maps screen pixels onto part of the screen.
    camera->rect = {0.5f, 0.0f, 0.5f, 0.5f};
    EXPECT_EQ(camera->pixelWidth(), 540);
    // The rect starts at x = 540 and is 540 wide, so its centre is 540 + 270 = 810. In y it starts
    // at 0 and is 960 high, which gives 480.
    ExpectNear(camera->WorldToScreenPoint({0, 0, 10}), {810.0f, 480.0f, 10.0f});
}

TEST_F(CameraTest, ConversionsRoundTripForPosedCameras) {
    struct Pose {
        Vec3 position;
        Vec3 euler;
        float fov;
    };
    const Pose poses[] = {
        {{0, 0, 0}, {0, 0, 0}, 60.0f},
        {{3, 8, -12}, {30, 20, 0}, 45.0f},
        {{-5, 2, 7}, {-10, 200, 15}, 90.0f},
    };
    const Vec3 points[] = {{0, 0, 5}, {1, -2, 9}, {-3, 4, 20}};
    for (const Pose& pose : poses) {
        Camera* camera = MakeCamera();
        camera->transform()->SetPosition(pose.position);
        camera->transform()->SetEulerAngles(pose.euler);
        camera->fieldOfView = pose.fov;
        // A rect that neither starts at the origin nor fills the screen, so the way back must undo
        // both its offset and its scale.
        camera->rect = {0.1f, 0.2f, 0.8f, 0.7f};
        for (const Vec3& local : points) {
            // The points are given in the camera's own space, so local z is the depth the screen
            // point must report.
            const Vec3 world = camera->transform()->TransformPoint(local);
            const Vec3 screen = camera->WorldToScreenPoint(world);
            EXPECT_NEAR(screen.z, local.z, 1e-3f);
            ExpectNear(camera->ScreenToWorldPoint(screen), world);
            ExpectNear(camera->ViewportToWorldPoint(camera->WorldToViewportPoint(world)), world);

            const engine::Ray ray = camera->ScreenPointToRay(screen);
            const Vec3 toPoint = world - ray.origin;
            // The cross product's length is the distance of the point from the ray's line. That
            // alone would also accept a point behind the origin, so the dot product checks that it
            // lies ahead.
            EXPECT_NEAR(glm::length(glm::cross(ray.direction, toPoint)), 0.0f, 1e-3f);
            EXPECT_GT(glm::dot(ray.direction, toPoint), 0.0f);
            // The ray starts on the near plane, not at the camera's position.
            EXPECT_NEAR(glm::dot(ray.origin - pose.position, camera->transform()->forward()),
                        camera->nearClipPlane, 1e-4f);
        }
    }
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    // Created first and enabled, so it would be picked if the tag did not count.
    Camera* untagged = MakeCamera("Side", "Untagged");
    Camera* first = MakeCamera("First");
    Camera* second = MakeCamera("Second");
    (void)untagged;
    EXPECT_EQ(Camera::main(), first);
    first->SetEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    first->SetEnabled(true);  // enabled again it queues behind the second
    EXPECT_EQ(Camera::main(), second);
    // Deactivating the object takes its camera out of the running just as disabling the camera
    // does.
    second->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), first);
    engine::Destroy(first->gameObject());
    // The step lets the destruction take effect. After it only the untagged camera is still
    // enabled, and that one does not qualify.
    context.Step();
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, CurrentIsSetForTheScopeAndRestored) {
    Camera* a = MakeCamera("A");
    Camera* b = MakeCamera("B");
    EXPECT_EQ(Camera::current(), nullptr);
    {
        CurrentCameraScope outer(a);
        EXPECT_EQ(Camera::current(), a);
        {
            CurrentCameraScope inner(b);
            EXPECT_EQ(Camera::current(), b);
        }
        // The inner scope puts back the camera it found, not null, which is what lets scopes nest.
        EXPECT_EQ(Camera::current(), a);
    }
    EXPECT_EQ(Camera::current(), nullptr);
}

// Records which camera was current each time the hook ran.
class WillRenderProbe : public engine::WillRenderReceiver {
public:
    std::vector<Camera*> seen;
    void OnWillRenderObject() override {
        WillRenderReceiver::OnWillRenderObject();
        seen.push_back(Camera::current());
    }
};

TEST_F(CameraTest, WillRenderReachesEnabledComponentsOfVisibleObjectsOnly) {
    Camera* camera = MakeCamera();
    struct Placement {
        const char* name;
        Vec3 position;
        bool visible;
    };
    const Placement placements[] = {
        {"ahead", {0, 0, 10}, true},
        // Half the view is 3.25 units wide at z = 10 (portrait): the cube pokes into it.
        {"edge", {3.6f, 0, 10}, true},
        {"behind", {0, 0, -10}, false},
        {"far left", {-30, 0, 10}, false},
        {"beyond far plane", {0, 0, 2000}, false},
    };
    std::vector<WillRenderProbe*> probes;
    for (const Placement& p : placements) {
        GameObject* object = engine::CreatePrimitive(engine::PrimitiveType::Cube);
        object->SetName(p.name);
        object->transform()->SetPosition(p.position);
        probes.push_back(object->AddComponent<WillRenderProbe>());
    }
    // The "edge" cube has its centre at 3.6, outside the half width of 3.25, so a check of centres
    // alone would count 1 here.
    EXPECT_EQ(RenderModel::NotifyWillRender(*camera), 2);
    for (std::size_t i = 0; i < probes.size(); ++i) {
        EXPECT_EQ(probes[i]->seen,
                  placements[i].visible ? std::vector<Camera*>{camera} : std::vector<Camera*>{})
            << placements[i].name;
    }
    // The walk makes the camera current only while it runs.
    EXPECT_EQ(Camera::current(), nullptr);

    // A disabled hook, a disabled renderer and a layer outside the culling mask all stay quiet.
    probes[0]->SetEnabled(false);
    // This probe itself stays enabled; its object drops out because the renderer is off.
    probes[1]->GetComponent<engine::Renderer>()->SetEnabled(false);
    GameObject* masked = engine::CreatePrimitive(engine::PrimitiveType::Cube);
    masked->transform()->SetPosition({0, 0, 10});
    masked->SetLayer(5);
    auto* maskedProbe = masked->AddComponent<WillRenderProbe>();
    // Clears only the bit of layer 5. The masked cube stands where "ahead" stood, so its layer is
    // the only thing that hides it.
    camera->cullingMask = ~(1 << 5);
    EXPECT_EQ(RenderModel::NotifyWillRender(*camera), 0);
    // The single entries are those of the first walk; the second added none.
    EXPECT_EQ(probes[0]->seen.size(), 1u);
    EXPECT_EQ(probes[1]->seen.size(), 1u);
    EXPECT_TRUE(maskedProbe->seen.empty());
}

// Switches another receiver off, or on, from inside its own hook.
class TogglingProbe : public WillRenderProbe {
public:
    // Must be set before the hook runs, as the hook uses it without a check.
    WillRenderReceiver* other = nullptr;
    bool enableOther = false;
    void OnWillRenderObject() override {
        WillRenderProbe::OnWillRenderObject();
        other->SetEnabled(enableOther);
    }
};

TEST_F(CameraTest, WillRenderHooksThatSwitchReceiversTakeEffectFromThenOn) {
    Camera* camera = MakeCamera();
    GameObject* object = engine::CreatePrimitive(engine::PrimitiveType::Cube);
    object->transform()->SetPosition({0, 0, 10});
    // Added before the other probe, so its hook runs first and can switch the other one before its
    // turn comes.
    auto* first = object->AddComponent<TogglingProbe>();
    auto* later = object->AddComponent<WillRenderProbe>();
    first->other = later;
    // Switched off before its turn, it is skipped.
    EXPECT_EQ(RenderModel::NotifyWillRender(*camera), 1);
    EXPECT_TRUE(later->seen.empty());
    // Switched on during a walk, it waits for the next one.
    first->enableOther = true;
    // The other probe is still off from the first walk when this one starts. It goes on midway,
    // yet is neither called nor counted.
    EXPECT_EQ(RenderModel::NotifyWillRender(*camera), 1);
    EXPECT_TRUE(later->seen.empty());
    // Both are on from the start of this walk, so both are counted.
    EXPECT_EQ(RenderModel::NotifyWillRender(*camera), 2);
    EXPECT_EQ(later->seen.size(), 1u);
}

}  // namespace
