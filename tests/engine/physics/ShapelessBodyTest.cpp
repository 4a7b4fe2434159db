// A rigidbody whose colliders are all off, as a ragdoll's bones while it is animated: the world
// keeps it out of every pair (a kinematic one out of the broadphase too), and gives it its pairs
// back when a collider goes on.

#include "PhysicsScene.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

using engine::GameObject;
using engine::Rigidbody;
using engine::Vec3;
using physics_testing::AddBox;
using physics_testing::ContactRecorder;
using physics_testing::CountOf;
using testing_support::Journal;
using testing_support::TestContext;

namespace {

// From inside the zone, whose box a ray from outside would meet first.
bool RayHitsBone(const Vec3& from) {
    engine::RaycastHit hit;
    return engine::Physics::Raycast(from, {0, -1, 0}, hit, 10.0f) &&
           hit.collider->gameObject()->name() == "bone";
}

TEST(ShapelessBodyTest, ABoneWithItsColliderOffMeetsNothingUntilTheColliderIsOn) {
    TestContext context;
    Journal journal;
    engine::BoxCollider* zone = AddBox("zone", {0, 0, 0}, Vec3(4.0f));
    zone->SetIsTrigger(true);
    zone->gameObject()->AddComponent<ContactRecorder>(&journal, "zone");
    GameObject* bone = GameObject::Create("bone");
    bone->transform()->SetPosition({0, 0.5f, 0});
    bone->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* limb = bone->AddComponent<engine::SphereCollider>();
    limb->SetRadius(0.3f);
    limb->SetEnabled(false);
    const float step = engine::Time::fixedDeltaTime();

    // Animated: it moves every step inside the zone, unseen by the trigger and by rays.
    for (int i = 0; i < 5; ++i) {
        bone->transform()->SetPosition({0.1f * static_cast<float>(i), 0.5f, 0});
        context.Step(1, step);
    }
    EXPECT_TRUE(journal.entries().empty());
    EXPECT_FALSE(RayHitsBone({0.4f, 1.5f, 0}));

    // On where the animation left it: the zone meets it at the next step, and rays hit it.
    limb->SetEnabled(true);
    context.Step(1, step);
    EXPECT_EQ(CountOf(journal, "zone.TriggerEnter:bone"), 1);
    EXPECT_TRUE(RayHitsBone({0.4f, 1.5f, 0}));

    // Off again: the pair ends (without an exit, as for any collider switched off), and a later
    // move inside the zone keeps it out.
    limb->SetEnabled(false);
    context.Step(1, step);
    const int stays = CountOf(journal, "zone.TriggerStay:bone");
    bone->transform()->SetPosition({-0.5f, 0.5f, 0});
    context.Step(3, step);
    EXPECT_EQ(CountOf(journal, "zone.TriggerStay:bone"), stays);
    EXPECT_EQ(CountOf(journal, "zone.TriggerEnter:bone"), 1);
    EXPECT_FALSE(RayHitsBone({-0.5f, 1.5f, 0}));
}

TEST(ShapelessBodyTest, ASimulatedBodyWithoutCollidersStillFalls) {
    TestContext context;
    GameObject* bone = GameObject::Create("bone");
    bone->transform()->SetPosition({0, 5, 0});
    auto* body = bone->AddComponent<Rigidbody>();
    auto* limb = bone->AddComponent<engine::SphereCollider>();
    limb->SetEnabled(false);
    body->SetIsKinematic(true);
    body->SetIsKinematic(false);
    context.Step(10, engine::Time::fixedDeltaTime());
    EXPECT_LT(bone->transform()->position().y, 4.9f);
    EXPECT_FALSE(body->IsSleeping());
}

// The world stops following an inert body's transform, yet the body still reports the pose its
// animation gives it, and waking it (as game code may, for any body) changes nothing.
TEST(ShapelessBodyTest, AnInertBoneReportsItsAnimatedPoseAndSleepsThroughAWakeUp) {
    TestContext context;
    GameObject* bone = GameObject::Create("bone");
    auto* body = bone->AddComponent<Rigidbody>();
    body->SetIsKinematic(true);
    bone->AddComponent<engine::SphereCollider>()->SetEnabled(false);
    context.Step(2, engine::Time::fixedDeltaTime());
    const engine::Quat turned = engine::math::AngleAxis(90.0f, Vec3(0, 1, 0));
    bone->transform()->SetPositionAndRotation({1, 2, 3}, turned);
    body->WakeUp();
    context.Step(2, engine::Time::fixedDeltaTime());
    EXPECT_EQ(body->position(), Vec3(1, 2, 3));
    EXPECT_NEAR(std::abs(glm::dot(body->rotation(), turned)), 1.0f, 1e-6f);
    EXPECT_TRUE(body->IsSleeping());
}

// An animated bone is out of the broadphase; turned ragdoll, in either order of its two
// switches, it is back and lands on the floor.
TEST(ShapelessBodyTest, AnAnimatedBoneTurnedRagdollLandsWhicheverSwitchComesFirst) {
    for (const bool colliderFirst : {true, false}) {
        TestContext context;
        AddBox("floor", {0, -0.5f, 0}, Vec3(10.0f, 1.0f, 10.0f));
        GameObject* bone = GameObject::Create("bone");
        bone->transform()->SetPosition({0, 2, 0});
        auto* body = bone->AddComponent<Rigidbody>();
        body->SetIsKinematic(true);
        auto* limb = bone->AddComponent<engine::SphereCollider>();
        limb->SetRadius(0.3f);
        limb->SetEnabled(false);
        context.Step(3, engine::Time::fixedDeltaTime());
        EXPECT_FALSE(RayHitsBone({0, 4, 0})) << "colliderFirst " << colliderFirst;
        if (colliderFirst) {
            limb->SetEnabled(true);
            body->SetIsKinematic(false);
        } else {
            body->SetIsKinematic(false);
            limb->SetEnabled(true);
        }
        context.Step(100, engine::Time::fixedDeltaTime());
        EXPECT_NEAR(bone->transform()->position().y, 0.3f, 0.05f)
            << "colliderFirst " << colliderFirst;
        EXPECT_TRUE(RayHitsBone({0, 4, 0})) << "colliderFirst " << colliderFirst;
    }
}

}  // namespace
