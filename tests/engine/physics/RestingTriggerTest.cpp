// Trigger pairs whose objects rest are left alone by the narrowphase; these tests change one
// thing at a time on a resting pair and expect the reports to follow at once.

#include "PhysicsScene.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using engine::GameObject;
using engine::Rigidbody;
using engine::Vec3;
using physics_testing::AddBox;
using physics_testing::ContactRecorder;
using physics_testing::CountOf;
using testing_support::Journal;
using testing_support::TestContext;

namespace {

// A trigger box at the origin and a kinematic visitor whose ball sits on a child object, off the
// box's corner: their broadphase boxes overlap, the shapes do not, both rest. The broadphase keeps
// the pair, so only the narrowphase can tell when they meet.
struct RestingPair {
    RestingPair() {
        gate = AddBox("gate", {0, 0, 0}, Vec3(1.0f));
        gate->SetIsTrigger(true);
        gate->gameObject()->AddComponent<ContactRecorder>(&journal, "gate");
        visitor = GameObject::Create("visitor");
        visitor->transform()->SetPosition(kApart);
        visitor->AddComponent<Rigidbody>()->SetIsKinematic(true);
        GameObject* piece = GameObject::Create("piece");
        piece->transform()->SetParent(visitor->transform(), false);
        ball = piece->AddComponent<engine::SphereCollider>();
        ball->SetRadius(0.5f);
    }

    void Steps(int steps) { context.Step(steps, engine::Time::fixedDeltaTime()); }

    static constexpr Vec3 kApart{0.9f, 0.9f, 0.0f};
    TestContext context;
    Journal journal;
    engine::BoxCollider* gate = nullptr;
    GameObject* visitor = nullptr;
    engine::SphereCollider* ball = nullptr;
};

TEST(RestingTriggerTest, OneChangeOnEitherSideStartsAndEndsTheOverlap) {
    struct Case {
        const char* name;
        std::function<void(RestingPair&)> meet;
        std::function<void(RestingPair&)> part;
    };
    const Case cases[] = {
        {"the trigger moves",
         [](RestingPair& s) {
             s.gate->transform()->SetPosition({0.2f, 0.2f, 0});
         },
         [](RestingPair& s) {
             s.gate->transform()->SetPosition({0, 0, 0});
         }},
        {"the body moves",
         [](RestingPair& s) {
             s.visitor->transform()->SetPosition({0.7f, 0.7f, 0});
         },
         [](RestingPair& s) { s.visitor->transform()->SetPosition(RestingPair::kApart); }},
        {"the trigger grows in place", [](RestingPair& s) { s.gate->SetSize(Vec3(1.4f)); },
         [](RestingPair& s) { s.gate->SetSize(Vec3(1.0f)); }},
        {"the body's collider grows in place", [](RestingPair& s) { s.ball->SetRadius(0.8f); },
         [](RestingPair& s) { s.ball->SetRadius(0.5f); }},
        {"the body's collider moves within the body",
         [](RestingPair& s) {
             s.ball->transform()->SetLocalPosition({-0.2f, -0.2f, 0});
         },
         [](RestingPair& s) {
             s.ball->transform()->SetLocalPosition({0, 0, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestingPair scene;
        scene.Steps(5);
        ASSERT_TRUE(scene.journal.entries().empty());
        c.meet(scene);
        scene.Steps(1);
        EXPECT_EQ(CountOf(scene.journal, "gate.TriggerEnter:piece"), 1);
        // Resting together: a stay every step though nothing moves.
        scene.Steps(5);
        EXPECT_EQ(CountOf(scene.journal, "gate.TriggerStay:piece"), 6);
        EXPECT_EQ(CountOf(scene.journal, "gate.TriggerExit:piece"), 0);
        c.part(scene);
        scene.Steps(1);
        EXPECT_EQ(CountOf(scene.journal, "gate.TriggerExit:piece"), 1);
        scene.Steps(5);
        EXPECT_EQ(CountOf(scene.journal, "gate.TriggerStay:piece"), 6);
        EXPECT_EQ(CountOf(scene.journal, "gate.TriggerEnter:piece"), 1);
    }
}

// A trigger on a kinematic body beside a triangle mesh, as a trap's jaw over the road: turned by
// 45 degrees off the road's corner, its broadphase box overlaps the road's while it stays clear.
TEST(RestingTriggerTest, ABodysTriggerBesideAMeshFollowsItsMovesAfterResting) {
    TestContext context;
    Journal journal;
    GameObject* road = GameObject::Create("road");
    road->AddComponent<engine::MeshCollider>()->SetSharedMesh(
        physics_testing::MakeRoadMesh(4.0f, 10.0f, 4, 10));
    GameObject* jaw = GameObject::Create("jaw");
    const Vec3 clear(2.6f, 0, -0.6f);
    jaw->transform()->SetPosition(clear);
    jaw->transform()->SetEulerAngles({0, 45, 0});
    auto* body = jaw->AddComponent<Rigidbody>();
    body->SetIsKinematic(true);
    jaw->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
    jaw->AddComponent<ContactRecorder>(&journal, "jaw");
    const float step = engine::Time::fixedDeltaTime();
    context.Step(5, step);
    ASSERT_TRUE(journal.entries().empty());
    // The trigger follows its body's move after the step that makes it.
    body->MovePosition({2.2f, 0, -0.2f});
    context.Step(2, step);
    EXPECT_EQ(CountOf(journal, "jaw.TriggerEnter:road"), 1);
    const int stays = CountOf(journal, "jaw.TriggerStay:road");
    context.Step(5, step);
    EXPECT_EQ(CountOf(journal, "jaw.TriggerStay:road"), stays + 5);
    body->MovePosition(clear);
    context.Step(2, step);
    EXPECT_EQ(CountOf(journal, "jaw.TriggerExit:road"), 1);
    const int staysAfter = CountOf(journal, "jaw.TriggerStay:road");
    context.Step(3, step);
    EXPECT_EQ(CountOf(journal, "jaw.TriggerStay:road"), staysAfter);
    EXPECT_EQ(CountOf(journal, "jaw.TriggerEnter:road"), 1);
}

}  // namespace

namespace {

// A body's collider on a child object watches that object's transform: whichever side goes first,
// the world forgets the watch, and moving what is left is safe.
TEST(RestingTriggerTest, AWatchedChildColliderMayGoBeforeOrAfterItsBody) {
    struct Case {
        const char* name;
        std::function<void(RestingPair&)> remove;
    };
    const Case cases[] = {
        {"the child's object is destroyed", [](RestingPair& s) { Destroy(s.ball->gameObject()); }},
        {"the child's object goes at once",
         [](RestingPair& s) { s.ball->gameObject()->DestroyImmediate(); }},
        {"the collider is destroyed", [](RestingPair& s) { Destroy(s.ball); }},
        {"the collider is disabled", [](RestingPair& s) { s.ball->SetEnabled(false); }},
        {"the body is destroyed",
         [](RestingPair& s) { Destroy(s.visitor->GetComponent<Rigidbody>()); }},
        {"the body's object is destroyed", [](RestingPair& s) { Destroy(s.visitor); }},
        {"the body's object goes at once", [](RestingPair& s) { s.visitor->DestroyImmediate(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestingPair scene;
        engine::Ref<GameObject> piece(scene.ball->gameObject());
        scene.ball->transform()->SetLocalPosition({-0.2f, -0.2f, 0});
        scene.Steps(2);
        ASSERT_EQ(CountOf(scene.journal, "gate.TriggerEnter:piece"), 1);
        c.remove(scene);
        scene.Steps(2);
        if (piece) {
            piece->transform()->SetLocalPosition({0, 0, 0});
            piece->transform()->SetPosition({0, 0, 0});
        }
        scene.Steps(2);
        EXPECT_EQ(CountOf(scene.journal, "gate.TriggerExit:piece"), 0);
    }
}

}  // namespace
