/*
 * Drives rigidbodies through forces, contacts, kinematic moves and direct transform writes, then
 * compares poses and velocities with values worked out by hand. Each scene lives in its own
 * TestContext, and nothing moves until that context steps or simulates. Forces and MovePosition
 * take effect in a step, while transform writes must be visible to the next query without one.
 * Most scenes start from a unit box with a body.
 */
#include "PhysicsScene.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

using engine::ForceMode;
using engine::GameObject;
using engine::Rigidbody;
using engine::RigidbodyConstraints;
using engine::Vec3;
using physics_testing::AddBox;
using testing_support::TestContext;

namespace {

// The collider keeps its default size, a unit cube, so a body resting on ground with its top at y
// 0 has its centre at 0.5.
Rigidbody* AddBody(const std::string& name, const Vec3& position, float mass = 1.0f) {
    GameObject* object = GameObject::Create(name);
    object->transform()->SetPosition(position);
    object->AddComponent<engine::BoxCollider>();
    auto* body = object->AddComponent<Rigidbody>();
    body->SetMass(mass);
    return body;
}

struct ForceCase {
    ForceMode mode;
    float amount;
    float expectedVelocity;  // on a 2 kg body after one 0.02 s step
};

class ForceModeTest : public ::testing::TestWithParam<ForceCase> {};

TEST_P(ForceModeTest, ChangesVelocityByMassAndStep) {
    TestContext context;
    Rigidbody* body = AddBody("body", {0, 0, 0}, 2.0f);
    // Without gravity the y velocity must stay at zero, which leaves the force as the only cause
    // of motion.
    body->SetUseGravity(false);
    body->AddForce({GetParam().amount, 0, 0}, GetParam().mode);
    context.Step(1, engine::Time::fixedDeltaTime());
    EXPECT_NEAR(body->velocity().x, GetParam().expectedVelocity, 1e-4f);
    EXPECT_NEAR(body->velocity().y, 0.0f, 1e-6f);
}

// Impulse and Force divide by the mass, Force and Acceleration multiply by the step: 4 / 2 = 2, 4
// unchanged, 10 / 2 * 0.02 = 0.1 and 10 * 0.02 = 0.2.
INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         ::testing::Values(ForceCase{ForceMode::Impulse, 4.0f, 2.0f},
                                           ForceCase{ForceMode::VelocityChange, 4.0f, 4.0f},
                                           ForceCase{ForceMode::Force, 10.0f, 0.1f},
                                           ForceCase{ForceMode::Acceleration, 10.0f, 0.2f}));

TEST(RigidbodyTest, FallsOntoTheGroundAndRestsThere) {
    TestContext context;
    AddBox("ground", {0, -0.5f, 0}, {10, 1, 10});
    Rigidbody* body = AddBody("crate", {0, 3, 0});
    // Free fall over 0.3 s reaches almost 3 m/s and covers less than half a metre, so the first
    // checks see the crate still in the air.
    context.Simulate(0.3f);
    EXPECT_LT(body->transform()->position().y, 3.0f);
    EXPECT_LT(body->velocity().y, -1.0f);
    context.Simulate(3.0f);
    EXPECT_NEAR(body->transform()->position().y, 0.5f, 0.05f);
    EXPECT_NEAR(body->velocity().y, 0.0f, 0.05f);
}

TEST(RigidbodyTest, RoundShapesRollingOnTheGroundComeToRest) {
    TestContext context;
    AddBox("ground", {0, -0.5f, 0}, {40, 1, 40});
    GameObject* ball = GameObject::Create("ball");
    ball->transform()->SetPosition({0, 0.5f, 0});
    ball->AddComponent<engine::SphereCollider>();
    auto* body = ball->AddComponent<Rigidbody>();
    context.Simulate(0.5f);
    body->SetVelocity({1.5f, 0, 0});
    // A spin of 3 rad/s on a radius of 0.5 matches the 1.5 m/s of travel, so the ball rolls
    // without slipping. Sliding friction therefore has nothing to brake, and the ball must still
    // come to rest.
    body->SetAngularVelocity({0, 0, -3.0f});
    context.Simulate(0.5f);
    EXPECT_GT(body->transform()->position().x, 0.3f) << "it rolls";
    context.Simulate(5.0f);
    EXPECT_LT(glm::length(body->velocity()), 0.02f) << "and stops";
    EXPECT_LT(glm::length(body->angularVelocity()), 0.05f);
}

TEST(RigidbodyTest, ChildCollidersFormOneBody) {
    TestContext context;
    testing_support::Journal journal;
    AddBox("ground", {0, -0.5f, 0}, {10, 1, 10})
        ->gameObject()
        ->AddComponent<physics_testing::ContactRecorder>(&journal, "ground");
    GameObject* root = GameObject::Create("root");
    root->transform()->SetPosition({0, 2, 0});
    auto* body = root->AddComponent<Rigidbody>();
    root->AddComponent<physics_testing::ContactRecorder>(&journal, "root");
    // The feet are placed evenly on both sides, so the root should come straight down without
    // drifting along x.
    for (float x : {-1.0f, 1.0f}) {
        GameObject* foot = GameObject::Create("foot", root->transform());
        foot->transform()->SetLocalPosition({x, -1, 0});
        // Half the foot's height is 0.25, and the foot hangs 1 below the root, hence the resting
        // height of 1.25 checked later. The length of 2 along z keeps the pair from tipping over.
        foot->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 0.5f, 2.0f});
    }
    // The collider sits on the child and finds its body on the parent.
    EXPECT_EQ(root->transform()
                  ->GetChild(0)
                  ->gameObject()
                  ->GetComponent<engine::Collider>()
                  ->attachedRigidbody(),
              body);
    context.Simulate(3.0f);
    // The feet carry the root a metre above where they touch the ground.
    EXPECT_NEAR(root->transform()->position().y, 1.25f, 0.05f);
    EXPECT_NEAR(root->transform()->position().x, 0.0f, 0.05f);
    // Contacts name the child collider; the rigidbody's object hears of its children's.
    EXPECT_EQ(physics_testing::CountOf(journal, "ground.CollisionEnter:foot"), 2);
    EXPECT_EQ(physics_testing::CountOf(journal, "root.CollisionEnter:ground"), 2);

    // Only the body goes. The feet stay as colliders of their own, lose their attached body and
    // must still answer the raycast at x 1.
    body->DestroyImmediate();
    EXPECT_EQ(root->transform()
                  ->GetChild(0)
                  ->gameObject()
                  ->GetComponent<engine::Collider>()
                  ->attachedRigidbody(),
              nullptr);
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({1, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject()->name(), "foot");
}

TEST(RigidbodyTest, KinematicMovePositionArrivesAndPushes) {
    TestContext context;
    // There is no ground here, so gravity would pull the crate out of the pusher's path.
    engine::Physics::SetGravity({0, 0, 0});
    Rigidbody* pusher = AddBody("pusher", {0, 0, 0});
    pusher->SetIsKinematic(true);
    Rigidbody* crate = AddBody("crate", {1.5f, 0, 0});
    const float step = engine::Time::fixedDeltaTime();
    for (int i = 1; i <= 50; ++i) {
        // Each step asks for 0.04 more, so after 50 steps the pusher stands at 2.0. It starts
        // touching the crate at about 0.5, when the gap between their faces closes.
        pusher->MovePosition({0.04f * static_cast<float>(i), 0, 0});
        context.Step(1, step);
    }
    EXPECT_NEAR(pusher->transform()->position().x, 2.0f, 1e-4f);
    EXPECT_NEAR(pusher->position().x, 2.0f, 1e-4f);
    // The pusher's front face ends at 2.5 and half a crate adds 0.5, so the crate has to be near
    // 3.0 or beyond. The bound leaves a little room for overlap.
    EXPECT_GT(crate->transform()->position().x, 2.9f);
}

TEST(RigidbodyTest, WritingTheTransformTeleports) {
    TestContext context;
    Rigidbody* body = AddBody("body", {0, 10, 0});
    context.Step(5);
    // The body is already falling when it is moved. The next step must continue from the new
    // place, and one step of falling takes less than 0.1 off the height.
    body->transform()->SetPosition({5, 20, 0});
    context.Step(1, engine::Time::fixedDeltaTime());
    EXPECT_NEAR(body->transform()->position().x, 5.0f, 1e-4f);
    EXPECT_GT(body->transform()->position().y, 19.9f);
    // Setting the position on the body shows in the transform at once, with no step between.
    body->SetPosition({-5, 0, 0});
    EXPECT_EQ(body->transform()->position(), Vec3(-5, 0, 0));
    EXPECT_NEAR(body->position().x, -5.0f, 1e-5f);
}

// The world reads a body's transform only when it changed: every way of changing it has to reach
// the body before the next query, also after the world wrote the pose itself and with controller
// moves (which sync the world) in between.
TEST(RigidbodyTest, EveryTransformChangeReachesItsBody) {
    // The flags choose who is moved, the body's own object or its parent, how many steps run
    // first, and whether a controller moves between the write and the query.
    struct Case {
        const char* change;
        bool kinematic;
        bool throughParent;
        int stepsBefore;
        bool controllerMovesFirst;
    };
    const Case cases[] = {
        {"own transform", true, false, 0, false},
        {"own transform after steps", true, false, 3, false},
        {"parent's transform", true, true, 0, false},
        {"parent's transform after steps", true, true, 3, false},
        {"own transform, a controller moving before the query", true, false, 2, true},
        {"parent's transform, a controller moving before the query", true, true, 2, true},
        // The world writes an awake body's pose back at every step.
        {"dynamic body after steps", false, false, 3, false},
        {"dynamic body, a controller moving before the query", false, false, 2, true},
    };
    for (const Case& c : cases) {
        TestContext context;
        GameObject* parent = GameObject::Create("parent");
        Rigidbody* body = AddBody("body", {0, 0, 0});
        body->SetIsKinematic(c.kinematic);
        // The dynamic cases would otherwise fall during their steps and no longer be at y 0.
        body->SetUseGravity(false);
        if (c.throughParent) {
            // The parent is still at the origin, so attaching moves nothing, and placing it at z 7
            // later carries the body there too.
            body->transform()->SetParent(parent->transform());
        }
        auto* walker = GameObject::Create("walker")->AddComponent<engine::CharacterController>();
        // The walker stands far along x, out of the way of both rays.
        walker->transform()->SetPosition({20, 0, 0});
        context.Step(c.stepsBefore, engine::Time::fixedDeltaTime());
        (c.throughParent ? parent : body->gameObject())->transform()->SetPosition({0, 0, 7});
        if (c.controllerMovesFirst) {
            // A controller move syncs the world, so the changed pose may be consumed here and must
            // still be right when the ray is cast.
            walker->Move({0.1f, 0, 0});
            walker->Move({0.1f, 0, 0});
        }
        engine::RaycastHit hit;
        // Two rays are needed: the first finds the body at its new place, the second shows that
        // nothing was left at the old one.
        EXPECT_TRUE(engine::Physics::Raycast({0, 5, 7}, {0, -1, 0}, hit, 10.0f)) << c.change;
        EXPECT_FALSE(engine::Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10.0f)) << c.change;
        EXPECT_NEAR(body->position().z, 7.0f, 1e-5f) << c.change;
    }
}

TEST(RigidbodyTest, FrozenAxesStayFrozen) {
    TestContext context;
    Rigidbody* body = AddBody("body", {1, 2, 3});
    // Only x stays free. Gravity is on, so the frozen y axis has to hold against it as well as
    // against the push.
    body->SetConstraints(RigidbodyConstraints::FreezePositionY |
                         RigidbodyConstraints::FreezePositionZ |
                         RigidbodyConstraints::FreezeRotation);
    // Starting at x 1 with 5 m/s, one second leads to about 6. The check for more than 5 leaves
    // room for damping.
    body->AddForce({5, 5, 5}, ForceMode::VelocityChange);
    body->AddTorque({3, 3, 3}, ForceMode::VelocityChange);
    context.Simulate(1.0f);
    const Vec3 position = body->transform()->position();
    EXPECT_GT(position.x, 5.0f);
    EXPECT_NEAR(position.y, 2.0f, 1e-4f);
    EXPECT_NEAR(position.z, 3.0f, 1e-4f);
    // A quaternion and its negative describe the same rotation, so no turn means w is 1 or -1.
    EXPECT_NEAR(std::abs(body->transform()->rotation().w), 1.0f, 1e-5f);
    EXPECT_EQ(body->angularVelocity(), Vec3(0.0f));
}

TEST(RigidbodyTest, KinematicAndGravitylessBodiesStayPut) {
    TestContext context;
    Rigidbody* kinematic = AddBody("kinematic", {0, 5, 0});
    kinematic->SetIsKinematic(true);
    // A kinematic body takes no part in forces, so neither this impulse nor gravity may move it,
    // and its position is compared exactly.
    kinematic->AddForce({0, 100, 0}, ForceMode::Impulse);
    Rigidbody* floating = AddBody("floating", {5, 5, 0});
    floating->SetUseGravity(false);
    context.Simulate(1.0f);
    EXPECT_EQ(kinematic->transform()->position(), Vec3(0, 5, 0));
    EXPECT_NEAR(floating->transform()->position().y, 5.0f, 1e-5f);
}

}  // namespace
