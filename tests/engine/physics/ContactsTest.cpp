/*
 * Runs scripted physics scenes and checks which contact hooks fire, how often and in what order.
 * ContactRecorder components write each hook into a shared Journal as "receiver.Hook:other", and
 * the tests count or index those strings after stepping the TestContext. One fixture slides a
 * kinematic ball through a trigger, the other drops a crate on a static floor; both are then
 * disturbed by disabling, moving or destroying a side. The journal accumulates over a test, so
 * later expectations are totals unless it was cleared. Further tests cover static pairs, ignored
 * layers and heap use while stepping.
 */
#include "PhysicsScene.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "support/AllocationCounter.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using engine::GameObject;
using engine::Rigidbody;
using engine::Vec3;
using physics_testing::AddBox;
using physics_testing::ContactRecorder;
using physics_testing::CountOf;
using testing_support::Journal;
using testing_support::TestContext;

namespace {

// A kinematic ball sliding along x through a trigger box at the origin, 0.1 per step.
class TriggerPassTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The gate is created before the ball, and the order checks below rely on it: the gate is
        // the side told first.
        gate = AddBox("gate", {0, 0, 0}, Vec3(1.0f));
        gate->SetIsTrigger(true);
        gate->gameObject()->AddComponent<ContactRecorder>(&journal, "gate");
        GameObject* ballObject = GameObject::Create("ball");
        ballObject->transform()->SetPosition({-2, 0, 0});
        ballObject->AddComponent<engine::SphereCollider>()->SetRadius(0.25f);
        // The body is what lets the pair report at all, since two colliders without one stay
        // silent; kinematic keeps gravity from pulling the ball off its line.
        ball = ballObject->AddComponent<Rigidbody>();
        ball->SetIsKinematic(true);
        ballObject->AddComponent<ContactRecorder>(&journal, "ball");
    }

    // MovePosition sets a target that the following step carries out, so each move needs its own
    // step before position() is read again.
    void Glide(int steps) {
        for (int i = 0; i < steps; ++i) {
            ball->MovePosition(ball->position() + Vec3(0.1f, 0, 0));
            context.Step(1, engine::Time::fixedDeltaTime());
        }
    }

    TestContext context;
    Journal journal;
    engine::BoxCollider* gate = nullptr;
    Rigidbody* ball = nullptr;
};

TEST_F(TriggerPassTest, EnterOnceStayEveryStepExitOnce) {
    // After n steps x is -2 + 0.1n, so 40 steps end at x = 2, well clear of the gate. The overlap
    // |x| < 0.75 holds from n = 13 (x = -0.7) to n = 27 (x = 0.7).
    Glide(40);
    EXPECT_EQ(CountOf(journal, "gate.TriggerEnter:ball"), 1);
    EXPECT_EQ(CountOf(journal, "ball.TriggerEnter:gate"), 1);
    EXPECT_EQ(CountOf(journal, "gate.TriggerExit:ball"), 1);
    EXPECT_EQ(CountOf(journal, "ball.TriggerExit:gate"), 1);
    // Overlapping while the ball's center is within 0.75 of the gate's: about 15 steps.
    const int stays = CountOf(journal, "gate.TriggerStay:ball");
    // The range leaves room for the steps at either edge, where a small tolerance in the overlap
    // test decides.
    EXPECT_GE(stays, 13);
    EXPECT_LE(stays, 16);
    EXPECT_EQ(CountOf(journal, "ball.TriggerStay:gate"), stays);
    // Enter comes first, then the stays, then exit; the lower instance id is told first.
    ASSERT_GE(journal.entries().size(), 4u);
    EXPECT_EQ(journal.entries()[0], "gate.TriggerEnter:ball");
    EXPECT_EQ(journal.entries()[1], "ball.TriggerEnter:gate");
    EXPECT_EQ(journal.entries()[2], "gate.TriggerStay:ball");
    EXPECT_EQ(journal.entries().back(), "ball.TriggerExit:gate");
    EXPECT_EQ(CountOf(journal, "gate.CollisionEnter:ball"), 0);
}

TEST_F(TriggerPassTest, DisablingMidOverlapEndsThePairWithoutExit) {
    // Twenty steps bring the ball from x = -2 to about 0, the middle of the gate.
    Glide(20);
    ASSERT_EQ(CountOf(journal, "gate.TriggerEnter:ball"), 1);
    gate->SetEnabled(false);
    Glide(2);
    EXPECT_EQ(CountOf(journal, "gate.TriggerExit:ball"), 0);
    EXPECT_EQ(CountOf(journal, "ball.TriggerExit:gate"), 0);
    // Back on while still overlapping: the pair begins again.
    ball->MovePosition({0, 0, 0});
    // This step runs with the gate still off and puts the ball back at the centre, so enabling the
    // gate finds an overlap already there. The next Glide only reaches x = 0.1, still inside.
    context.Step(1, engine::Time::fixedDeltaTime());
    gate->SetEnabled(true);
    Glide(1);
    EXPECT_EQ(CountOf(journal, "gate.TriggerEnter:ball"), 2);
}

TEST_F(TriggerPassTest, DestroyingEitherSideMidOverlapEndsThePair) {
    Glide(20);
    // Destroy takes effect at the end of the frame, so several steps follow to show that no late
    // exit arrives.
    Destroy(ball->gameObject());
    context.Step(3);
    EXPECT_EQ(CountOf(journal, "gate.TriggerExit:ball"), 0);

    GameObject* visitor = AddBox("visitor", {0, 0, 0}, Vec3(0.5f))->gameObject();
    // The gate has no body, so the visitor must bring one for the pair to report.
    visitor->AddComponent<Rigidbody>()->SetIsKinematic(true);
    visitor->AddComponent<ContactRecorder>(&journal, "visitor");
    context.Step(2);
    ASSERT_EQ(CountOf(journal, "visitor.TriggerEnter:gate"), 1);
    // Taken just before the gate goes, so a single further stay would show as a difference.
    const int stays = CountOf(journal, "visitor.TriggerStay:gate");
    gate->gameObject()->DestroyImmediate();
    context.Step(3);
    EXPECT_EQ(CountOf(journal, "visitor.TriggerExit:gate"), 0);
    EXPECT_EQ(CountOf(journal, "visitor.TriggerStay:gate"), stays);
}

// Destroys the other side's object at once on the first trigger contact.
class OtherDestroyer : public engine::Component {
public:
    // Destroying the other object at once is allowed inside a hook, unlike destroying the object
    // whose hook is running.
    void OnTriggerEnter(engine::Collider* other) override {
        other->gameObject()->DestroyImmediate();
    }
};

TEST_F(TriggerPassTest, ACallbackMayDestroyTheOtherSideAtOnce) {
    gate->gameObject()->AddComponent<OtherDestroyer>();
    // The Ref turns false when the body is destroyed, while the raw pointer in the fixture does
    // not. Glide dereferences that raw pointer, so the loop goes one step at a time and checks the
    // Ref before each.
    engine::Ref<Rigidbody> alive(ball);
    for (int i = 0; i < 40 && alive; ++i) {
        Glide(1);
    }
    ASSERT_FALSE(alive);
    context.Step(3);
    EXPECT_EQ(CountOf(journal, "gate.TriggerEnter:ball"), 1);
    // The gate is told first and destroys the ball there, so the ball's own enter is never
    // delivered.
    EXPECT_EQ(CountOf(journal, "ball.TriggerEnter:gate"), 0);
    EXPECT_EQ(CountOf(journal, "ball.TriggerStay:gate"), 0);
}

class SelfDestroyer : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider*) override { gameObject()->DestroyImmediate(); }
};

TEST_F(TriggerPassTest, ACallbackDestroyingItsOwnObjectAtOnceIsRefused) {
    gate->gameObject()->AddComponent<SelfDestroyer>();
    // The death test runs Glide in a child process and matches its error output against this
    // regular expression, hence the escaped parentheses. The ball in the parent process does not
    // move.
    EXPECT_DEATH(Glide(40),
                 "DestroyImmediate of 'gate' while hooks of 'gate' run; use Destroy\\(\\) "
                 "during hooks");
}

TEST(TriggerRulesTest, TwoStaticCollidersNeverReport) {
    TestContext context;
    Journal journal;
    auto* zone = AddBox("zone", {0, 0, 0}, Vec3(2.0f));
    zone->SetIsTrigger(true);
    zone->gameObject()->AddComponent<ContactRecorder>(&journal, "zone");
    // The boxes overlap fully, so the silence comes from neither having a Rigidbody, not from a
    // miss.
    AddBox("post", {0, 0, 0}, Vec3(0.5f));
    context.Step(10);
    EXPECT_TRUE(journal.entries().empty());
}

TEST(CollisionTest, LandingReportsEnterOnceToBothSides) {
    TestContext context;
    Journal journal;
    // One unit thick and centred at y = -0.5, so its top face lies at y = 0.
    auto* ground = AddBox("ground", {0, -0.5f, 0}, {10, 1, 10});
    auto* groundRecorder = ground->gameObject()->AddComponent<ContactRecorder>(&journal, "ground");
    GameObject* crate = GameObject::Create("crate");
    crate->transform()->SetPosition({0, 2, 0});
    crate->AddComponent<engine::BoxCollider>();
    crate->AddComponent<Rigidbody>();
    auto* crateRecorder = crate->AddComponent<ContactRecorder>(&journal, "crate");
    // A 1.5 m fall takes about 0.55 s, which leaves over a second at rest in which a repeated
    // enter would show up.
    context.Simulate(2.0f);
    EXPECT_EQ(CountOf(journal, "ground.CollisionEnter:crate"), 1);
    EXPECT_EQ(CountOf(journal, "crate.CollisionEnter:ground"), 1);
    const engine::Collision& seen = crateRecorder->lastCollision;
    ASSERT_FALSE(seen.contacts.empty());
    // A collision carries the other side's body, and the ground has none; the ground's recorder
    // sees the crate's body below.
    EXPECT_EQ(seen.rigidbody, nullptr);
    // The normal points toward the side being told: up, out of the ground, for the crate.
    EXPECT_GT(seen.contacts[0].normal.y, 0.9f);
    EXPECT_LT(seen.contacts[0].separation, 0.01f);
    // The crate fell 1.5 m, reaching about 5.4 m/s: seen from it, the ground came up that fast.
    EXPECT_NEAR(seen.relativeVelocity.y, 5.4f, 0.3f);
    EXPECT_GT(seen.impulse.y, 0.0f);
    EXPECT_NEAR(groundRecorder->lastCollision.relativeVelocity.y, -seen.relativeVelocity.y, 1e-5f);
    EXPECT_EQ(groundRecorder->lastCollision.rigidbody, crate->GetComponent<Rigidbody>());
}

// A crate dropped onto a static floor, then lifted clear of it and held there.
class SolidContactTest : public ::testing::Test {
protected:
    void SetUp() override {
        ground = AddBox("ground", {0, -0.5f, 0}, {10, 1, 10});
        ground->gameObject()->AddComponent<ContactRecorder>(&journal, "ground");
        GameObject* object = GameObject::Create("crate");
        // The crate's underside starts 0.2 above the floor, a fall of about 0.2 s or ten steps.
        // Thirty steps therefore leave about twenty in contact.
        object->transform()->SetPosition({0, 0.7f, 0});
        object->AddComponent<engine::BoxCollider>();
        crate = object->AddComponent<Rigidbody>();
        object->AddComponent<ContactRecorder>(&journal, "crate");
    }

    // With gravity off and the speed cleared, the crate hangs where it is put, so the contact
    // cannot come back by itself.
    void Lift(float height) {
        crate->SetUseGravity(false);
        crate->SetVelocity(Vec3(0.0f));
        crate->SetPosition({0, height, 0});
    }
    // Each frame lasts exactly one fixed step, so a count of frames is also a count of physics
    // steps.
    void Steps(int count) { context.Step(count, engine::Time::fixedDeltaTime()); }
    int Count(const std::string& entry) const { return CountOf(journal, entry); }

    TestContext context;
    Journal journal;
    engine::BoxCollider* ground = nullptr;
    Rigidbody* crate = nullptr;
};

TEST_F(SolidContactTest, EnterOnceStayEveryTouchingStepExitOnceAfterTheBreak) {
    Steps(30);
    ASSERT_EQ(Count("ground.CollisionEnter:crate"), 1);
    // From the landing on, every step: the stays are the steps since the enter, that step included.
    const auto& entries = journal.entries();
    const auto enter = std::find(entries.begin(), entries.end(), "ground.CollisionEnter:crate");
    ASSERT_NE(enter, entries.end());
    // Guards the reads of enter[1] to enter[3] below, which would otherwise run past the end.
    ASSERT_GE(entries.end() - enter, 4);
    EXPECT_EQ(enter[1], "crate.CollisionEnter:ground");
    EXPECT_EQ(enter[2], "ground.CollisionStay:crate");
    EXPECT_EQ(enter[3], "crate.CollisionStay:ground");
    const int touching = Count("ground.CollisionStay:crate");
    EXPECT_GE(touching, 20);
    EXPECT_EQ(Count("crate.CollisionStay:ground"), touching);
    ContactRecorder* crateRecorder = crate->gameObject()->GetComponent<ContactRecorder>();
    ASSERT_FALSE(crateRecorder->lastStay.contacts.empty());
    EXPECT_GT(crateRecorder->lastStay.contacts[0].normal.y, 0.9f);
    EXPECT_EQ(crateRecorder->lastStay.collider, ground);

    Lift(5.0f);
    // From here the journal holds only what follows the break, so it can be compared whole.
    journal.Clear();
    // The break is forgiven for 0.1 s (5 steps): no stay (nothing touches), no exit yet.
    Steps(5);
    EXPECT_TRUE(journal.entries().empty());
    Steps(1);
    EXPECT_EQ(journal.entries(), (std::vector<std::string>{"ground.CollisionExit:crate",
                                                           "crate.CollisionExit:ground"}));
    // Nothing touches any more at the exit, so it has no contact points but still names the other
    // collider.
    EXPECT_TRUE(crateRecorder->lastExit.contacts.empty());
    EXPECT_EQ(crateRecorder->lastExit.collider, ground);
    EXPECT_EQ(crateRecorder->lastExit.rigidbody, nullptr);
    Steps(20);
    EXPECT_EQ(journal.entries().size(), 2u);
}

TEST_F(SolidContactTest, ABreakShorterThanTheGraceContinuesTheContact) {
    Steps(30);
    const Vec3 resting = crate->position();
    Lift(5.0f);
    // Three steps are 0.06 s, inside the 0.1 s grace.
    Steps(3);
    crate->SetPosition(resting);
    crate->SetUseGravity(true);
    // Now eight steps have passed since the lift, more than the six after which an exit is sent,
    // so a break that had not been mended would be visible here.
    Steps(5);
    EXPECT_EQ(Count("ground.CollisionEnter:crate"), 1);
    EXPECT_EQ(Count("ground.CollisionExit:crate"), 0);
    EXPECT_EQ(Count("crate.CollisionExit:ground"), 0);
}

TEST_F(SolidContactTest, DisablingOrDestroyingASideEndsThePairWithoutExit) {
    Steps(30);
    ground->SetEnabled(false);
    // Ten steps outlast the five-step grace, which shows that the exit was dropped and not merely
    // delayed.
    Steps(10);
    EXPECT_EQ(Count("ground.CollisionExit:crate"), 0);
    EXPECT_EQ(Count("crate.CollisionExit:ground"), 0);
    // Enabled again under the crate (which fell through meanwhile): a new contact.
    crate->SetPosition({0, 0.5f, 0});
    // The speed gained while falling is cleared, so the crate starts at rest with its underside
    // exactly on the floor's top.
    crate->SetVelocity(Vec3(0.0f));
    ground->SetEnabled(true);
    Steps(10);
    EXPECT_EQ(Count("ground.CollisionEnter:crate"), 2);
    const int stays = Count("ground.CollisionStay:crate");
    crate->gameObject()->DestroyImmediate();
    Steps(10);
    EXPECT_EQ(Count("ground.CollisionExit:crate"), 0);
    EXPECT_EQ(Count("ground.CollisionStay:crate"), stays);
}

// Destroys its own object (at the end of the frame) at its first stay.
class StayDestroyer : public engine::Component {
public:
    // The deferred Destroy lets the running step finish telling both sides, where DestroyImmediate
    // on the own object would be refused.
    void OnCollisionStay(const engine::Collision&) override { Destroy(gameObject()); }
};

TEST_F(SolidContactTest, AStayCallbackDestroyingItsObjectEndsThePairWithoutExit) {
    ground->gameObject()->AddComponent<StayDestroyer>();
    Steps(30);
    // The ground goes at the end of that frame: both sides had their stay, and nothing follows.
    EXPECT_EQ(Count("ground.CollisionStay:crate"), 1);
    EXPECT_EQ(Count("crate.CollisionStay:ground"), 1);
    EXPECT_EQ(Count("crate.CollisionExit:ground"), 0);
    // Landing near step 10 leaves about 20 steps, or 0.4 s, of free fall: roughly 0.8 m, from y =
    // 0.5 to about -0.3.
    EXPECT_LT(crate->position().y, 0.0f);
}

TEST(CollisionTest, IgnoredLayersPassThrough) {
    TestContext context;
    engine::Physics::SetLayerName(8, "Ghost");
    engine::Physics::IgnoreLayerCollision(0, 8);
    AddBox("ground", {0, -0.5f, 0}, {10, 1, 10});
    GameObject* crate = GameObject::Create("crate");
    crate->SetLayer(8);
    crate->transform()->SetPosition({0, 2, 0});
    crate->AddComponent<engine::BoxCollider>();
    crate->AddComponent<Rigidbody>();
    context.Simulate(2.0f);
    // Two seconds of free fall cover about 19.6 m, from y = 2 to about -17.6, while a crate held
    // by the ground would rest at 0.5.
    EXPECT_LT(crate->transform()->position().y, -5.0f);
}

TEST(CollisionTest, StepsWithRestingBodiesAndTriggerOverlapsAllocateNothing) {
    TestContext context;
    AddBox("ground", {0, -0.5f, 0}, {20, 1, 20});
    for (int i = 0; i < 8; ++i) {
        GameObject* crate = GameObject::Create("crate");
        // Crates stand at x = -6 to 4.5 with gaps of 0.5, so they touch the ground but not each
        // other. The zone spans x = -3 to 3 and overlaps the five from x = -3 to 3.
        crate->transform()->SetPosition({static_cast<float>(i) * 1.5f - 6.0f, 0.6f, 0});
        crate->AddComponent<engine::BoxCollider>();
        crate->AddComponent<Rigidbody>();
    }
    AddBox("zone", {0, 0.5f, 0}, {6, 1, 2})->SetIsTrigger(true);
    context.Simulate(2.0f);
    // Counting starts after two seconds of warm-up, in which the crates settle and buffers reach
    // their size. No recorder is attached, because journal strings would cost allocations of their
    // own.
    testing_support::AllocationCounter allocations;
    context.Step(20, engine::Time::fixedDeltaTime());
    EXPECT_EQ(allocations.count(), 0u);
}

}  // namespace
