/*
 * Drives character controllers over a road with a wall and checks where they end up, what they
 * report touching and what stops them. A Walker component calls Move in every fixed step with a
 * speed plus its own gravity, and the fixture simulates some seconds before positions and flags
 * are read. Tests that need single, exact moves disable the Walker and call Move themselves.
 * Expected positions follow from the capsule's radius of 0.4, its height of 1.8 and the skin width
 * it keeps from surfaces.
 */
#include "PhysicsScene.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "support/AllocationCounter.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <cmath>

using engine::CharacterController;
using engine::CollisionFlags;
using engine::GameObject;
using engine::HasFlag;
using engine::Vec3;
using physics_testing::AddBox;
using physics_testing::ContactRecorder;
using physics_testing::CountOf;
using testing_support::Journal;
using testing_support::TestContext;

namespace {

// Walks a controller with a constant horizontal speed and gravity from its FixedUpdate, the way
// game code drives one.
class Walker : public engine::Component {
public:
    Vec3 speed{0.0f};
    float fallSpeed = 0.0f;
    CollisionFlags last = CollisionFlags::None;

    void FixedUpdate() override {
        auto* controller = GetComponent<CharacterController>();
        const float step = engine::Time::deltaTime();
        // Grounded is the result of the previous Move. On the ground a steady speed of 1 keeps
        // pressing down, so the next move touches the road again; in the air the speed builds up
        // with gravity.
        fallSpeed = controller->isGrounded() ? 1.0f : fallSpeed + 9.81f * step;
        // Move takes a displacement, not a speed, hence the factor of the step time.
        last = controller->Move((speed - Vec3(0, fallSpeed, 0)) * step);
    }
};

// A road 4 wide and 20 long at height 0 with a wall along its right edge (x = 2).
class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* road = GameObject::Create("road");
        road->AddComponent<engine::MeshCollider>()->SetSharedMesh(
            physics_testing::MakeRoadMesh(4, 20, 4, 20));
        // Centre and full size: the box spans x from 2 to 3, and its near face stands on the
        // road's edge.
        AddBox("wall", {2.5f, 1, 10}, {1, 2, 20});
        runner = MakeWalker("runner", {0, 1.1f, 2});
    }

    Walker* MakeWalker(const std::string& name, const Vec3& position) {
        GameObject* object = GameObject::Create(name);
        object->transform()->SetPosition(position);
        auto* controller = object->AddComponent<CharacterController>();
        controller->SetRadius(0.4f);
        controller->SetHeight(1.8f);
        // Half the height, which puts the feet at the object's origin. The tests therefore read
        // position y as the height of the feet.
        controller->SetCenter({0, 0.9f, 0});
        return object->AddComponent<Walker>();
    }

    CharacterController* controllerOf(Walker* walker) {
        return walker->GetComponent<CharacterController>();
    }

    TestContext context;
    Walker* runner = nullptr;
};

TEST_F(ControllerTest, StaysGroundedOnTheRoad) {
    runner->speed = {0, 0, 2};
    context.Simulate(1.0f);
    CharacterController* controller = controllerOf(runner);
    EXPECT_TRUE(controller->isGrounded());
    EXPECT_EQ(runner->last, CollisionFlags::Below);
    // Feet rest a skin width above the road.
    EXPECT_NEAR(runner->transform()->position().y, controller->skinWidth, 0.01f);
    EXPECT_NEAR(controller->velocity().z, 2.0f, 0.05f);
    // From z = 2 at speed 2 for one second it would reach 4; the margin allows for the short drop
    // at the start.
    EXPECT_GT(runner->transform()->position().z, 3.8f);
}

TEST_F(ControllerTest, SlidesAlongTheWall) {
    runner->speed = {3, 0, 3};
    context.Simulate(1.0f);
    const Vec3 at = runner->transform()->position();
    EXPECT_TRUE(HasFlag(runner->last, CollisionFlags::Sides));
    EXPECT_TRUE(HasFlag(runner->last, CollisionFlags::Below));
    // Held off the wall by radius and skin, still going forward at full speed.
    EXPECT_NEAR(at.x, 2.0f - 0.4f - controllerOf(runner)->skinWidth, 0.01f);
    // From z = 2 at speed 3 it comes close to 5: the wall takes away the motion into it but none
    // of the motion along it.
    EXPECT_GT(at.z, 4.8f);
    // The velocity tells how the controller really moved, not the 3 that was asked for.
    EXPECT_NEAR(controllerOf(runner)->velocity().x, 0.0f, 0.05f);
}

TEST_F(ControllerTest, WalksOffTheRoadsEndAndFalls) {
    runner->transform()->SetPosition({0, 0.1f, 18});
    runner->speed = {0, 0, 4};
    // The road ends at z = 20, half a second away at speed 4, which leaves about 0.7 s of falling.
    context.Simulate(1.2f);
    EXPECT_EQ(runner->last, CollisionFlags::None);
    EXPECT_FALSE(controllerOf(runner)->isGrounded());
    EXPECT_LT(runner->transform()->position().y, -0.1f);
    EXPECT_LT(controllerOf(runner)->velocity().y, -1.0f);
}

TEST_F(ControllerTest, ClimbsLedgesUpToTheStepOffset) {
    struct Case {
        float height;
        bool climbs;
    };
    // The heights close in on the step offset from both sides: 0.28 must still be climbed, 0.5
    // must not.
    for (const Case& c : {Case{0.2f, true}, Case{0.28f, true}, Case{0.5f, false}}) {
        SCOPED_TRACE(c.height);
        // Raised by half its height so that it stands on the road; its front face is at z = 5.
        auto* ledge = AddBox("ledge", {0, c.height * 0.5f, 6}, {4, c.height, 2});
        runner->transform()->SetPosition({0, 0.1f, 3});
        runner->speed = {0, 0, 2};
        context.Simulate(1.5f);
        const Vec3 at = runner->transform()->position();
        if (c.climbs) {
            EXPECT_GT(at.z, 5.2f);
            EXPECT_NEAR(at.y, c.height + controllerOf(runner)->skinWidth, 0.02f);
        } else {
            // Stopped before the face at z = 5 by at least the radius.
            EXPECT_LT(at.z, 5.0f - 0.4f);
            EXPECT_NEAR(at.y, controllerOf(runner)->skinWidth, 0.02f);
        }
        // Removed at once, so the next height starts on a bare road.
        ledge->gameObject()->DestroyImmediate();
    }
}

TEST_F(ControllerTest, ClimbsSlopesUpToTheSlopeLimit) {
    struct Case {
        float degrees;
        bool climbs;
    };
    for (const Case& c : {Case{30.0f, true}, Case{60.0f, false}}) {
        SCOPED_TRACE(c.degrees);
        // A ramp 4 wide rising from the road at z = 5 to a height of 3.
        const float run = 3.0f / std::tan(c.degrees * engine::math::kDeg2Rad);
        auto* mesh = engine::DataAssets::Create<engine::Mesh>();
        mesh->SetVertices({{-2, 0, 5}, {2, 0, 5}, {-2, 3, 5 + run}, {2, 3, 5 + run}});
        // Wound so that both triangles face up and back toward the approaching runner.
        mesh->SetTriangles({0, 2, 1, 1, 2, 3});
        GameObject* ramp = GameObject::Create("ramp");
        ramp->AddComponent<engine::MeshCollider>()->SetSharedMesh(mesh);
        runner->transform()->SetPosition({0, 0.1f, 3});
        runner->speed = {0, 0, 2};
        context.Simulate(1.5f);
        const Vec3 at = runner->transform()->position();
        if (c.climbs) {
            EXPECT_GT(at.y, 0.5f);
            EXPECT_TRUE(controllerOf(runner)->isGrounded());
        } else {
            EXPECT_LT(at.y, 0.15f);
            EXPECT_LT(at.z, 5.0f);
            // A slope that is too steep counts as a wall, not as ground.
            EXPECT_TRUE(HasFlag(runner->last, CollisionFlags::Sides));
        }
        ramp->DestroyImmediate();
    }
}

TEST_F(ControllerTest, StopsUnderACeiling) {
    AddBox("ceiling", {0, 3, 2}, {4, 1, 4});
    CharacterController* controller = controllerOf(runner);
    // From here on the test moves the controller by hand, without the Walker's speed and gravity.
    runner->SetEnabled(false);
    runner->transform()->SetPosition({0, 0.1f, 2});
    CollisionFlags flags = CollisionFlags::None;
    // Asks for 3 units of rise in all, while less than 0.7 is free above the head, so the last
    // moves press against the ceiling.
    for (int i = 0; i < 10; ++i) {
        flags = controller->Move({0, 0.3f, 0});
    }
    EXPECT_EQ(flags, CollisionFlags::Above);
    // The head stays a skin width under the ceiling's underside at 2.5.
    EXPECT_NEAR(runner->transform()->position().y + 1.8f, 2.5f - controller->skinWidth, 0.01f);
}

TEST_F(ControllerTest, ReportsWhatItTouches) {
    Journal journal;
    auto* recorder = runner->gameObject()->AddComponent<ContactRecorder>(&journal, "runner");
    runner->speed = {3, 0, 0};
    context.Simulate(1.0f);
    EXPECT_GT(CountOf(journal, "runner.ControllerHit:road"), 0);
    EXPECT_GT(CountOf(journal, "runner.ControllerHit:wall"), 0);
    const engine::ControllerColliderHit& hit = recorder->lastHit;
    EXPECT_EQ(hit.controller, controllerOf(runner));
    ASSERT_NE(hit.collider, nullptr);
    // The runner touches both road and wall, and either may be the last one reported, so the check
    // follows whichever it was.
    if (hit.collider->gameObject()->name() == "wall") {
        EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
        EXPECT_NEAR(hit.point.x, 2.0f, 1e-3f);
    } else {
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
        EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    }
    EXPECT_GT(hit.moveDirection.x, 0.0f);
}

TEST_F(ControllerTest, ControllersAreSolidToEachOther) {
    Walker* other = MakeWalker("other", {0, 0.1f, 6});
    runner->speed = {0, 0, 2};
    other->speed = {0, 0, -2};
    // They start 4 apart and close in at 4 per second, so they meet after about one second and
    // push against each other for the rest.
    context.Simulate(2.0f);
    const Vec3 a = runner->transform()->position();
    const Vec3 b = other->transform()->position();
    // Each keeps its own skin width from the other's capsule.
    EXPECT_GE(glm::length(Vec3(a.x - b.x, 0, a.z - b.z)), 0.8f + 0.08f - 0.01f);
    EXPECT_TRUE(HasFlag(runner->last, CollisionFlags::Sides));
}

TEST_F(ControllerTest, RigidBodiesBlockItButAreNotPushed) {
    GameObject* crate = GameObject::Create("crate");
    crate->transform()->SetPosition({0, 0.5f, 5});
    // As wide as the road, so there is no way around it, and at a height of 1 too tall to step
    // onto.
    crate->AddComponent<engine::BoxCollider>()->SetSize({4, 1, 1});
    auto* body = crate->AddComponent<engine::Rigidbody>();
    // Very light, so that even a weak push would move it visibly.
    body->SetMass(0.1f);
    runner->speed = {0, 0, 3};
    context.Simulate(2.0f);
    EXPECT_TRUE(HasFlag(runner->last, CollisionFlags::Sides));
    // The crate's front face is at 5 - 0.5 = 4.5; the radius of 0.4 and a skin of 0.08 come off
    // that.
    EXPECT_NEAR(runner->transform()->position().z, 4.5f - 0.48f, 0.02f);
    // Settling on the road may shift it a little; pushing would carry it along.
    EXPECT_NEAR(crate->transform()->position().z, 5.0f, 0.01f);
}

TEST_F(ControllerTest, IgnoresTriggersAndIgnoredLayersButSetsTriggersOff) {
    Journal journal;
    auto* gate = AddBox("gate", {0, 1, 5}, {4, 2, 0.5f});
    gate->SetIsTrigger(true);
    gate->gameObject()->AddComponent<ContactRecorder>(&journal, "gate");
    engine::Physics::SetLayerName(8, "Ghost");
    engine::Physics::IgnoreLayerCollision(8, 9);
    auto* glass = AddBox("glass", {0, 1, 8}, {4, 2, 0.5f});
    glass->gameObject()->SetLayer(9);
    runner->gameObject()->SetLayer(8);
    runner->speed = {0, 0, 4};
    context.Simulate(2.0f);
    // Both boxes span the whole road, so getting from z = 2 past 9 means going through the trigger
    // at 5 and the ignored layer at 8.
    EXPECT_GT(runner->transform()->position().z, 9.0f);
    EXPECT_EQ(CountOf(journal, "gate.TriggerEnter:runner"), 1);
    EXPECT_EQ(CountOf(journal, "gate.TriggerExit:runner"), 1);

    engine::RaycastHit hit;
    const Vec3 at = runner->transform()->position();
    ASSERT_TRUE(engine::Physics::Raycast(at + Vec3(0, 5, 0), {0, -1, 0}, hit));
    // Rays see the controller itself as a collider: cast from above, the ray meets the capsule
    // before the road.
    EXPECT_EQ(hit.collider, controllerOf(runner));
}

TEST_F(ControllerTest, MovingAndCastingRaysAllocateNothing) {
    runner->speed = {3, 0, 3};
    context.Simulate(0.5f);
    runner->SetEnabled(false);
    CharacterController* controller = controllerOf(runner);
    engine::RaycastHit hit;
    auto moveAndCast = [&] {
        controller->Move({0.05f, -0.02f, 0.05f});
        engine::Physics::Raycast(runner->transform()->position() + Vec3(0, 1, 0), {0, -1, 0}, hit);
    };
    // The first ray makes Bullet's traversal stack; from then on nothing is allocated.
    moveAndCast();
    // Counting starts after the warm-up call, so the first ray's allocation is left out.
    testing_support::AllocationCounter allocations;
    for (int i = 0; i < 10; ++i) {
        moveAndCast();
    }
    EXPECT_EQ(allocations.count(), 0u);
    // The ray starts 1 above the feet, inside the runner's own capsule, and still reports the road
    // below.
    EXPECT_EQ(hit.collider->gameObject()->name(), "road");
    EXPECT_TRUE(HasFlag(controller->collisionFlags(), CollisionFlags::Sides));
}

TEST_F(ControllerTest, TinyMovesAndDisabledControllersDoNothing) {
    runner->speed = {0, 0, 2};
    context.Simulate(0.5f);
    CharacterController* controller = controllerOf(runner);
    runner->SetEnabled(false);
    const Vec3 before = runner->transform()->position();
    // A move this short is not carried out: the position stays exactly the same and the velocity
    // reads zero, yet the answer is still the Below of the walk before.
    EXPECT_EQ(controller->Move({0, 0, 0.0005f}), CollisionFlags::Below);
    EXPECT_EQ(controller->velocity(), Vec3(0.0f));
    EXPECT_EQ(runner->transform()->position(), before);
    controller->SetEnabled(false);
    // A disabled controller ignores even a long move and reports no contact, unlike the tiny move
    // above.
    EXPECT_EQ(controller->Move({0, 0, 1}), CollisionFlags::None);
    EXPECT_EQ(runner->transform()->position(), before);
}

}  // namespace
