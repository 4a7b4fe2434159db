/*
 * Checks that a CharacterController, which has no Rigidbody here, gets and causes trigger enter,
 * stay and exit hooks at the exact steps its capsule overlaps a trigger. The fixture walks the
 * controller one move per physics step, and Trace turns the journal entries of each step into one
 * letter, so a whole pass compares as a string. The same pass runs against several collider
 * shapes. Other tests let the trigger come to the controller, or end the pair by destroying,
 * disabling, layer rules or a written transform.
 */
#include "PhysicsScene.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using engine::CharacterController;
using engine::Collider;
using engine::GameObject;
using engine::Vec3;
using physics_testing::ContactRecorder;
using physics_testing::CountOf;
using testing_support::Journal;
using testing_support::TestContext;

namespace {

// A controller (radius 0.3, 1.8 tall, centred on its position) moved 0.1 along x per step from
// x = -2.05, through a trigger at the origin 1 across. The capsule overlaps it while |x| < 0.8,
// that is after moves 13 to 28.
class ControllerTriggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* object = GameObject::Create("walker");
        // The odd 0.05 keeps positions away from the overlap limit of 0.8: move 12 ends at x =
        // -0.85 and move 13 at -0.75, move 28 at 0.75 and move 29 at 0.85. Rounding cannot shift
        // the expected step.
        object->transform()->SetPosition({-2.05f, 0, 0});
        walker = object->AddComponent<CharacterController>();
        walker->SetRadius(0.3f);
        walker->SetHeight(1.8f);
        object->AddComponent<ContactRecorder>(&journal, "walker");
    }

    // Moves the walker, steps once and notes in `step` how many moves were made.
    void Walk(int moves) {
        for (int i = 0; i < moves; ++i) {
            // The move comes before the step, so the step's hooks reflect the new position.
            walker->Move({0.1f, 0, 0});
            context.Step(1, engine::Time::fixedDeltaTime());
            ++step;
        }
    }

    // The walker's trigger hooks, one letter a move: e(nter), s(tay), x (exit), '.' (none).
    std::string Trace(int moves) {
        std::string trace;
        for (int i = 0; i < moves; ++i) {
            // Remembers the journal's length so that only entries added by this one move are read.
            const auto before = journal.entries().size();
            Walk(1);
            char letter = '.';
            for (auto at = before; at < journal.entries().size(); ++at) {
                const std::string& entry = journal.entries()[at];
                if (entry.starts_with("walker.TriggerEnter")) {
                    letter = 'e';
                } else if (entry.starts_with("walker.TriggerStay") && letter != 'e') {
                    // The step that enters also delivers a stay, so an 'e' already set must not be
                    // overwritten.
                    letter = 's';
                } else if (entry.starts_with("walker.TriggerExit")) {
                    letter = 'x';
                }
            }
            trace += letter;
        }
        return trace;
    }

    TestContext context;
    Journal journal;
    CharacterController* walker = nullptr;
    int step = 0;
};

// Thirty letters for thirty moves: 12 outside, the enter at move 13, stays at moves 14 to 28, the
// exit at move 29 and one silent move.
const std::string kPassTrace = std::string(12, '.') + "e" + std::string(15, 's') + "x.";

struct TriggerShape {
    const char* name;
    // Adds the collider to the given object and returns it; the test then makes it a trigger, so a
    // shape need not do so.
    std::function<Collider*(GameObject*)> add;
};

// Adds the parameter to the existing fixture, so the shape tests share its walker, Walk and Trace
// with the plain ones.
class ControllerTriggerShapeTest : public ControllerTriggerTest,
                                   public ::testing::WithParamInterface<TriggerShape> {};

TEST_P(ControllerTriggerShapeTest, EntersStaysAndExitsAtTheStepsTheCapsuleOverlaps) {
    GameObject* gate = GameObject::Create("gate");
    Collider* collider = GetParam().add(gate);
    collider->SetIsTrigger(true);
    gate->AddComponent<ContactRecorder>(&journal, "gate");
    EXPECT_EQ(Trace(30), kPassTrace);
    EXPECT_EQ(CountOf(journal, "gate.TriggerEnter:walker"), 1);
    // One more than the 15 's' letters, because the stay of the enter step is hidden behind the
    // 'e'.
    EXPECT_EQ(CountOf(journal, "gate.TriggerStay:walker"), 16);
    EXPECT_EQ(CountOf(journal, "gate.TriggerExit:walker"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ControllerTriggerShapeTest,
    ::testing::Values(TriggerShape{"Box",
                                   [](GameObject* o) -> Collider* {
                                       auto* box = o->AddComponent<engine::BoxCollider>();
                                       // Half the width plus the walker's radius, 0.5 + 0.3, gives
                                       // the limit of 0.8.
                                       box->SetSize(Vec3(1.0f));
                                       return box;
                                   }},
                      TriggerShape{"Sphere",
                                   [](GameObject* o) -> Collider* {
                                       auto* sphere = o->AddComponent<engine::SphereCollider>();
                                       // The sphere's centre is level with the straight part of
                                       // the walker's capsule, which spans y = -0.6 to 0.6, so the
                                       // limit along x is again 0.5 + 0.3.
                                       sphere->SetRadius(0.5f);
                                       return sphere;
                                   }},
                      // Upright, so the walker meets its side as it meets the sphere's.
                      TriggerShape{"Capsule",
                                   [](GameObject* o) -> Collider* {
                                       auto* capsule = o->AddComponent<engine::CapsuleCollider>();
                                       capsule->SetRadius(0.5f);
                                       // The straight part reaches from y = -1 to 1, so the two
                                       // capsules meet side to side and the rounded ends play no
                                       // role.
                                       capsule->SetHeight(3.0f);
                                       return capsule;
                                   }},
                      // On a kinematic rigidbody that stays put, so the trigger follows the body.
                      TriggerShape{"BoxOnABody",
                                   [](GameObject* o) -> Collider* {
                                       auto* box = o->AddComponent<engine::BoxCollider>();
                                       box->SetSize(Vec3(1.0f));
                                       o->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
                                       return box;
                                   }}),
    [](const ::testing::TestParamInfo<TriggerShape>& info) { return info.param.name; });

TEST_F(ControllerTriggerTest, ATriggerRidingABodyMeetsAControllerStandingStill) {
    // The walker stays here and Move is never called, so the hooks must come from the trigger's
    // motion alone.
    walker->transform()->SetPosition({0, 0, 0});
    GameObject* sweeper = GameObject::Create("sweeper");
    sweeper->transform()->SetPosition({-2.05f, 0, 0});
    sweeper->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
    auto* body = sweeper->AddComponent<engine::Rigidbody>();
    body->SetIsKinematic(true);
    std::string trace;
    for (int i = 0; i < 30; ++i) {
        body->MovePosition(body->position() + Vec3(0.1f, 0, 0));
        const auto before = CountOf(journal, "walker.TriggerStay:sweeper");
        context.Step(1, engine::Time::fixedDeltaTime());
        // Looks at stays alone, so the enter step shows as 's' here, not as 'e' as in Trace.
        trace += CountOf(journal, "walker.TriggerStay:sweeper") > before ? 's' : '.';
    }
    EXPECT_EQ(CountOf(journal, "walker.TriggerEnter:sweeper"), 1);
    EXPECT_EQ(CountOf(journal, "walker.TriggerExit:sweeper"), 1);
    // The body moves in the step after the trigger was met, so the overlap shows one step late.
    EXPECT_EQ(trace, std::string(13, '.') + std::string(16, 's') + ".");
}

TEST_F(ControllerTriggerTest, ADestroyedTriggerEndsThePairWithoutExit) {
    GameObject* gate = GameObject::Create("gate");
    gate->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
    // Ends at x = -0.55, inside the gate, after the enter at move 13 and stays at moves 13 to 15.
    Walk(15);
    ASSERT_EQ(CountOf(journal, "walker.TriggerEnter:gate"), 1);
    const int stays = CountOf(journal, "walker.TriggerStay:gate");
    engine::Destroy(gate);
    Walk(20);
    // The gate lives until the end of the next frame, so one more step still meets it. The
    // remaining moves carry the walker to x = 1.45, past where an exit would have come.
    EXPECT_EQ(CountOf(journal, "walker.TriggerStay:gate"), stays + 1);
    EXPECT_EQ(CountOf(journal, "walker.TriggerExit:gate"), 0);
}

TEST_F(ControllerTriggerTest, ADisabledControllerEndsThePairWithoutExitAndMeetsItAgainOnReturn) {
    GameObject* gate = GameObject::Create("gate");
    gate->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
    gate->AddComponent<ContactRecorder>(&journal, "gate");
    Walk(15);
    ASSERT_EQ(CountOf(journal, "gate.TriggerEnter:walker"), 1);
    walker->SetEnabled(false);
    // The walker stays in place while disabled, so the return finds the same overlap.
    context.Step(3, engine::Time::fixedDeltaTime());
    EXPECT_EQ(CountOf(journal, "gate.TriggerExit:walker"), 0);
    const int stays = CountOf(journal, "gate.TriggerStay:walker");
    walker->SetEnabled(true);
    context.Step(1, engine::Time::fixedDeltaTime());
    EXPECT_EQ(CountOf(journal, "gate.TriggerEnter:walker"), 2);
    // The new enter brings its stay in the same step, as a first meeting does.
    EXPECT_EQ(CountOf(journal, "gate.TriggerStay:walker"), stays + 1);
}

TEST_F(ControllerTriggerTest, IgnoredLayersAndTransformsWrittenByGameCodeCount) {
    GameObject* gate = GameObject::Create("gate");
    gate->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
    gate->SetLayer(9);
    walker->gameObject()->SetLayer(8);
    engine::Physics::IgnoreLayerCollision(8, 9);
    walker->transform()->SetPosition({0, 0, 0});
    // The walker stands in the middle of the gate, so only the layer rule keeps the pair silent.
    context.Step(2, engine::Time::fixedDeltaTime());
    EXPECT_EQ(CountOf(journal, "walker.TriggerEnter:gate"), 0);

    engine::Physics::IgnoreLayerCollision(8, 9, false);
    // Neither object has moved since the rule was lifted, yet the overlap is found in the next
    // step.
    context.Step(1, engine::Time::fixedDeltaTime());
    EXPECT_EQ(CountOf(journal, "walker.TriggerEnter:gate"), 1);
    // Placed away by its transform, not by a move.
    walker->transform()->SetPosition({0, 0, 3});
    context.Step(1, engine::Time::fixedDeltaTime());
    // The exit comes in the very next step; triggers have no grace period like the one solid
    // contacts get.
    EXPECT_EQ(CountOf(journal, "walker.TriggerExit:gate"), 1);
}

}  // namespace
