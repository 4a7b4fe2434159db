/*
 * Checks how a camera brain picks among virtual cameras and moves the real camera to match. The
 * fixture puts the camera and its brain on one object, and tests add virtual cameras, step frames
 * and read the brain's transform. Changes to priority, enabling, targets or kicks show at the next
 * step. The timings rest on steps of 1/60 s, so 60 steps make one second.
 */
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/rig/CameraRig.h"
#include "support/Expect.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

using engine::CameraBrain;
using engine::GameObject;
using engine::Vec3;
using engine::VirtualCamera;
using testing_support::TestContext;

using testing_support::ExpectNear;

// Blends are sampled at frame times: placements are compared to a millimetre.
constexpr float kTolerance = 1e-3f;

namespace {

class CameraRigTest : public ::testing::Test {
protected:
    // The context member is built before this body runs, so the objects are created inside a live
    // test world.
    CameraRigTest() {
        GameObject* main = GameObject::Create("Main Camera");
        main->SetTag(engine::Camera::kMainCameraTag);
        camera = main->AddComponent<engine::Camera>();
        brain = main->AddComponent<CameraBrain>();
    }

    // Priority and field of view are set after the component is added, so the brain must read them
    // when it steps. The order of the calls is also the order of enabling, which settles equal
    // priorities.
    VirtualCamera* Virtual(const char* name, const Vec3& position, int priority,
                           float fieldOfView = 60.0f) {
        GameObject* object = GameObject::Create(name);
        object->transform()->SetPosition(position);
        auto* vcam = object->AddComponent<VirtualCamera>();
        vcam->priority = priority;
        vcam->fieldOfView = fieldOfView;
        return vcam;
    }

    Vec3 shown() const { return brain->transform()->position(); }

    TestContext context;
    engine::Camera* camera;
    CameraBrain* brain;
};

TEST_F(CameraRigTest, HighestPriorityGoesLiveAtOnceAtFirst) {
    Virtual("Low", {0, 0, 0}, 5);
    VirtualCamera* high = Virtual("High", {10, 0, 0}, 20, 40.0f);
    Virtual("Middle", {20, 0, 0}, 10);
    context.Step();
    EXPECT_EQ(brain->ActiveVirtualCamera(), high);
    EXPECT_FALSE(brain->IsBlending());
    ExpectNear(shown(), {10, 0, 0}, kTolerance);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 40.0f);
}

TEST_F(CameraRigTest, EqualPrioritiesGoToTheMostRecentlyEnabled) {
    // Without a blend the view reaches the new camera within one step, so positions can be checked
    // straight away.
    brain->defaultBlend.time = 0.0f;
    VirtualCamera* a = Virtual("A", {0, 0, 0}, 10);
    VirtualCamera* b = Virtual("B", {5, 0, 0}, 10);
    context.Step();
    EXPECT_EQ(brain->ActiveVirtualCamera(), b);
    // Switching off and on again makes A the most recently enabled. Doing it through the game
    // object, as for B below, has to count as well.
    a->SetEnabled(false);
    a->SetEnabled(true);
    context.Step();
    EXPECT_EQ(brain->ActiveVirtualCamera(), a);
    ExpectNear(shown(), {0, 0, 0}, kTolerance);  // blend time 0 cuts
    b->gameObject()->SetActive(false);
    b->gameObject()->SetActive(true);
    context.Step();
    EXPECT_EQ(brain->ActiveVirtualCamera(), b);
}

TEST_F(CameraRigTest, DisablingTheLiveCameraBlendsToTheNextOverTwoSeconds) {
    Virtual("Wide", {0, 0, 0}, 10, 60.0f);
    VirtualCamera* close = Virtual("Close", {10, 0, 0}, 20, 30.0f);
    context.Step();
    EXPECT_EQ(brain->ActiveVirtualCamera(), close);

    close->SetEnabled(false);
    // The switch happens in this step, with the blend still at time zero; the 60 steps below make
    // up its first second.
    context.Step();
    EXPECT_TRUE(brain->IsBlending());
    ExpectNear(shown(), {10, 0, 0}, kTolerance);  // the blend starts where the view was
    context.Step(60);                             // 1 s: the ease in-out curve is at one half
    ExpectNear(shown(), {5, 0, 0}, kTolerance);
    // Halfway between 30 and 60: the field of view follows the same curve as the position.
    EXPECT_NEAR(camera->fieldOfView, 45.0f, 1e-2f);
    context.Step(15);  // 1.25 s: past half, eased: 3t² − 2t³ at t = 0.625
    // With t = 1.25 / 2 = 0.625, the curve gives 1.171875 - 0.48828125 = 0.68359375, so x has come
    // from 10 down to about 3.16.
    ExpectNear(shown(), {10.0f * (1.0f - 0.68359375f), 0, 0}, kTolerance);
    // 60 + 15 + 45 = 120 frames, the full two seconds.
    context.Step(45);
    EXPECT_FALSE(brain->IsBlending());
    ExpectNear(shown(), {0, 0, 0}, kTolerance);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60.0f);
}

TEST_F(CameraRigTest, ASwitchDuringABlendContinuesFromTheShownPose) {
    Virtual("A", {0, 0, 0}, 10);
    VirtualCamera* b = Virtual("B", {10, 0, 0}, 20);
    context.Step();
    b->SetEnabled(false);
    // One step starts the blend and 60 more bring it to its middle, between B and A.
    context.Step(61);
    const Vec3 midway = shown();
    Virtual("C", {0, 10, 0}, 30);
    context.Step();
    // A blend that started from A's or B's own position would jump here; the view must stay where
    // it was.
    ExpectNear(shown(), midway, kTolerance);
    context.Step(120);
    ExpectNear(shown(), {0, 10, 0}, kTolerance);
}

TEST_F(CameraRigTest, FollowAndLookAtPlaceTheView) {
    GameObject* runner = GameObject::Create("Runner");
    runner->transform()->SetPosition({0, 0, 50});
    runner->transform()->SetEulerAngles({0, 90, 0});
    VirtualCamera* chase = Virtual("Chase", {0, 0, 0}, 10);
    chase->follow = runner->transform();
    chase->followOffset = {0, 3, -6};
    chase->lookAt = runner->transform();
    chase->lookAtOffset = {0, 1, 0};
    context.Step();
    // The offset is in world axes at first: (0, 0, 50) + (0, 3, -6), whatever way the runner
    // faces.
    ExpectNear(shown(), {0, 3, 44}, kTolerance);
    // From (0, 3, 44) to the aimed point (0, 1, 50) is (0, -2, 6).
    ExpectNear(brain->transform()->forward(), glm::normalize(Vec3(0, -2, 6)), kTolerance);

    chase->followOffsetSpace = VirtualCamera::OffsetSpace::Target;  // turns with the runner
    context.Step();
    // The runner is turned by 90 degrees and faces +x, so 6 behind it is now -6 in x.
    ExpectNear(shown(), {-6, 3, 50}, kTolerance);
    runner->transform()->SetPosition({0, 0, 60});
    context.Step();
    ExpectNear(shown(), {-6, 3, 60}, kTolerance);

    // Looking 4 ahead of the runner, which faces +x: in world axes that is +z.
    chase->lookAtOffset = {0, 0, 4};
    context.Step();
    // The aimed point is (0, 0, 64) and the view stands at (-6, 3, 60), which gives (6, -3, 4).
    ExpectNear(brain->transform()->forward(), glm::normalize(Vec3(6, -3, 4)), kTolerance);
    chase->lookAtOffsetSpace = VirtualCamera::OffsetSpace::Target;
    context.Step();
    // In the runner's own space, 4 ahead is (4, 0, 60), which gives (10, -3, 0).
    ExpectNear(brain->transform()->forward(), glm::normalize(Vec3(10, -3, 0)), kTolerance);
}

}  // namespace

namespace {

TEST_F(CameraRigTest, AKickJoltsTheViewAndSettlesOnThePoseByItsEnd) {
    Virtual("Chase", {0, 2, 0}, 10);
    context.Step();
    const Vec3 offset{0, 0.5f, -1};
    brain->Kick(offset, 0.5f);
    context.Step();
    // pose() is the placement without the kick, so the difference is the kick's own share of the
    // view.
    const Vec3 first = shown() - brain->pose().position;
    // One frame in, the view stands most of the way along the offset, not beyond it.
    EXPECT_GT(glm::dot(first, offset), 0.8f * glm::dot(offset, offset));
    EXPECT_LE(glm::length(first), glm::length(offset) + kTolerance);
    ExpectNear(brain->pose().position, {0, 2, 0}, kTolerance);

    // It swings back through the pose before it settles.
    bool swungBack = false;
    context.Simulate(0.25f);
    for (int frame = 0; frame < 15; ++frame) {
        // A negative dot product puts the view on the far side of the pose, opposite to the kick.
        swungBack = swungBack || glm::dot(shown() - brain->pose().position, offset) < 0.0f;
        context.Step();
    }
    EXPECT_TRUE(swungBack);
    // Goes past the kick's 0.5 s, after which no offset may remain.
    context.Simulate(0.1f);
    ExpectNear(shown(), {0, 2, 0}, kTolerance);
    ExpectNear(brain->KickOffset(), {0, 0, 0}, kTolerance);
}

TEST_F(CameraRigTest, AKickWithoutDurationDoesNothingAndANewKickReplacesTheOld) {
    Virtual("Chase", {0, 2, 0}, 10);
    context.Step();
    // A duration of zero is accepted and leaves the view in place.
    brain->Kick({5, 0, 0}, 0.0f);
    context.Step();
    ExpectNear(shown(), {0, 2, 0}, kTolerance);

    brain->Kick({5, 0, 0}, 1.0f);
    context.Step();
    // The first kick has most of its second left, so x returns to 0 only if the new kick replaces
    // it instead of adding to it.
    brain->Kick({0, 0.2f, 0}, 1.0f);
    context.Step();
    EXPECT_NEAR(shown().x, 0.0f, kTolerance) << "the first kick is gone";
    EXPECT_GT(shown().y, 2.1f);
}

}  // namespace
