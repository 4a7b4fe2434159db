/*
 * Steps a follower through short physics scenes and checks where it goes, which animation state it
 * takes and what its start-up and trigger callbacks leave behind. Most tests build a target with
 * AddTarget and a follower with AddFollower, advance both with Steps, then read the transform, the
 * state or the animator's floats. TestFollower adds a journal around the trigger callbacks, so
 * their order can be compared as a list of strings. Settings that start-up reads, such as the body
 * candidates, are filled in before the first step. The last test loads the same component from
 * stage text instead of building it in code.
 */
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/StageLoader.h"
#include "game/GameComponents.h"
#include "game/zombie/FollowerCharacterController.h"
#include "support/Recorder.h"
#include "support/TestContext.h"
#include "support/TestCourse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using engine::GameObject;
using engine::Vec3;
using game::FollowerCharacterController;
using State = game::RunCharacterAnimationController::State;
using testing_support::AddRoadSection;
using testing_support::AddRunner;

namespace {

// Records the trigger callbacks and the killer notifications in the order they come.
class TestFollower : public FollowerCharacterController {
public:
    testing_support::Journal journal;

    // The name is logged before the base class runs, so a killer notification raised by the base
    // call lands after it in the journal.
    void OnTriggerEnter(engine::Collider* other) override {
        journal.Add("enter");
        FollowerCharacterController::OnTriggerEnter(other);
    }
    void OnTriggerStay(engine::Collider* other) override {
        journal.Add("stay");
        FollowerCharacterController::OnTriggerStay(other);
    }

protected:
    // Here the base class runs first and the entry follows, so "killer" stands for a notification
    // that has been handled completely.
    void OnTriggerWithKiller(engine::Collider* killer) override {
        FollowerCharacterController::OnTriggerWithKiller(killer);
        journal.Add("killer");
    }
};

class FollowerTest : public ::testing::Test {
protected:
    // Runs before each test body. The static step test later compares the follower's layer with
    // kRoadLayer.
    void SetUp() override { testing_support::NameRoadLayer(); }

    // The yaw matters because a follower's slot is given in the target's own frame: turning the
    // target swings the slot around it.
    engine::Transform* AddTarget(const Vec3& position, float yaw) {
        engine::Transform* target = GameObject::Create("Target")->transform();
        target->SetPosition(position);
        target->SetEulerAngles({0.0f, yaw, 0.0f});
        return target;
    }
    // The target may be null: the tests of the bodies and of the triggers need a follower that has
    // nobody to follow. The slot is an offset from the target, not a world position.
    TestFollower* AddFollower(const Vec3& position, engine::Transform* target, const Vec3& slot) {
        TestFollower* follower = AddRunner<TestFollower>(position);
        follower->followTarget = target;
        follower->followTargetOffset = slot;
        return follower;
    }
    float Animator(TestFollower* follower, const char* parameter) {
        return follower->GetComponent<engine::Animator>()->GetFloat(parameter);
    }
    // One physics step per frame.
    void Steps(int count) { context.Step(count, 0.02f); }

    testing_support::TestContext context;
};

// Runs long enough for the whole trip: the farther slot is sqrt(4 + 25) = 5.39 units away, which
// takes about 4.1 s at 1.3 units per second, and 250 steps of 0.02 s give 5 s.
TEST_F(FollowerTest, ComesToRestOnItsSlotWithoutOvershootingThenIdles) {
    struct Case {
        float targetYaw;
        Vec3 slot;  // where (0, 0, -2) behind the target lies in the world
    };
    // With the target at (0, 0, 5) and no yaw, the offset (0, 0, -2) lands at z = 5 - 2 = 3. At a
    // yaw of 90 degrees the target's +z is world +x, so the same offset lies 2 units along -x, at
    // (-2, 0, 5).
    for (const Case& c : {Case{0.0f, {0.0f, 0.0f, 3.0f}}, Case{90.0f, {-2.0f, 0.0f, 5.0f}}}) {
        SCOPED_TRACE(c.targetYaw);
        engine::Transform* target = AddTarget({0.0f, 0.0f, 5.0f}, c.targetYaw);
        TestFollower* follower = AddFollower({0.0f, 0.0f, 0.0f}, target, {0.0f, 0.0f, -2.0f});
        follower->speed = 1.3f;
        const float start = glm::distance(follower->transform()->position(), c.slot);
        bool walked = false;
        for (int step = 0; step < 250; ++step) {
            Steps(1);
            // The follower starts at the origin, so its distance from there is the way it has
            // covered, and that may not exceed the distance it had to go.
            const Vec3 at = follower->transform()->position();
            // Along the straight line to the slot, never beyond it.
            EXPECT_LE(glm::distance(at, Vec3(0.0f)), start + 1e-4f);
            // Latched during the trip, because by the end the state is Idling again and could no
            // longer show that it ever walked.
            walked = walked || follower->CurrentState() == State::Walking;
        }
        EXPECT_TRUE(walked);
        EXPECT_LT(glm::distance(follower->transform()->position(), c.slot), 1e-4f);
        EXPECT_EQ(follower->CurrentState(), State::Idling);
        // At rest it must look at the target and not along the way it came. In the second case it
        // arrives heading along (-2, 0, 5) but has to end up facing +x.
        const Vec3 toTarget = glm::normalize(target->position() - c.slot);
        EXPECT_GT(glm::dot(follower->transform()->forward(), toTarget), 0.9999f);
        // Only the follower has to go before the next case. The step after the call lets the
        // removal go through.
        engine::Destroy(follower->gameObject());
        Steps(1);
    }
}

// The speed is the base speed plus the boost times sin(min(distance / followOffset, 1) * pi / 2).
// With followOffset at 1, a distance of 0.5 gives 1 + 1.1 * sin(pi / 4) = 1.78, while 1 and 2
// units both give the full 2.1. Without a boost the distance has no influence, even at 20 units.
TEST_F(FollowerTest, TheBoostRisesAlongAQuarterSineUpToFollowOffset) {
    struct Case {
        float boostSpeed;
        float distance;
        float expectedSpeed;
    };
    for (const Case& c :
         {Case{0.0f, 2.0f, 1.0f}, Case{0.0f, 20.0f, 1.0f}, Case{1.1f, 2.0f, 2.1f},
          Case{1.1f, 1.0f, 2.1f}, Case{1.1f, 0.5f, 1.0f + 1.1f * std::sin(0.25f * 3.14159265f)}}) {
        SCOPED_TRACE(testing::Message() << c.boostSpeed << " at " << c.distance);
        engine::Transform* target = AddTarget({0.0f, 0.0f, c.distance}, 0.0f);
        // With a zero slot the distance to cover is simply the target's z.
        TestFollower* follower = AddFollower({0.0f, 0.0f, 0.0f}, target, Vec3(0.0f));
        follower->speed = 1.0f;
        follower->followOffset = 1.0f;
        follower->SetBoostSpeed(c.boostSpeed);
        Steps(1);
        // One step of 0.02 s from z = 0 turns the speed directly into a position: 2.1 units per
        // second must show as 0.042.
        EXPECT_NEAR(follower->transform()->position().z, 0.02f * c.expectedSpeed, 1e-5f);
        engine::Destroy(follower->gameObject());
        engine::Destroy(target->gameObject());
        Steps(1);
    }
}

// Pins the border between the two gaits and their playback rates. At 3.2 the follower still walks
// and at 3.21 it runs. The walk multiplier is half the speed (3.2 gives 1.6, 0.2 gives 0.1), and
// the run multiplier a quarter of it (3.21 gives 0.8025).
TEST_F(FollowerTest, TheControllersRealSpeedChoosesTheAnimation) {
    // Steps of 1/64 s, a start at the height the controller rests at and a slot 64 units ahead
    // make the first moves exact: the measured speed is the designer's to the last bit.
    engine::Time::SetFixedDeltaTime(1.0f / 64.0f);
    struct Case {
        float speed;
        State state;
        const char* multiplier;
        float value;
    };
    for (const Case& c : {Case{3.2f, State::Walking, "WalkMultiplier", 1.6f},
                          Case{3.21f, State::Running, "RunMultiplier", 0.8025f},
                          Case{0.2f, State::Walking, "WalkMultiplier", 0.1f}}) {
        SCOPED_TRACE(c.speed);
        engine::GameObject* ground = AddRoadSection({0.0f, 0.0f, -50.0f}, 0.0f, 100.0f, 200.0f);
        engine::Transform* target = AddTarget({0.0f, 0.08f, 64.0f}, 0.0f);
        TestFollower* follower = AddFollower({0.0f, 0.08f, 0.0f}, target, Vec3(0.0f));
        follower->speed = c.speed;
        // The state changes in the first step, the playback rate follows in the second.
        context.Step(2, 1.0f / 64.0f);
        EXPECT_EQ(follower->CurrentState(), c.state);
        EXPECT_NEAR(Animator(follower, c.multiplier), c.value, 1e-4f);
        // Ground, target and follower are all removed, so the next case measures its speed on
        // fresh objects only.
        for (GameObject* object : {ground, target->gameObject(), follower->gameObject()}) {
            engine::Destroy(object);
        }
        Steps(1);
    }
}

// The real speed, not the asked-for one, decides: against a wall it is (almost) zero.
TEST_F(FollowerTest, StopsWalkingWhenItRunsIntoAWall) {
    AddRoadSection({0.0f, 0.0f, -50.0f}, 0.0f, 100.0f, 200.0f);
    // The wall is 0.2 deep and centred on z = 1, so its near face is at 0.9. It stands from the
    // ground up to a height of 2, across the straight way to the target at z = 10.
    GameObject* wall = GameObject::Create("Wall");
    wall->transform()->SetPosition({0.0f, 1.0f, 1.0f});
    wall->AddComponent<engine::BoxCollider>()->SetSize({4.0f, 2.0f, 0.2f});
    TestFollower* follower =
        AddFollower({0.0f, 0.0f, 0.0f}, AddTarget({0.0f, 0.0f, 10.0f}, 0.0f), Vec3(0.0f));
    follower->speed = 2.0f;
    // At a base speed of 2 these three steps cover about 0.12 units, well short of the wall, so
    // the follower must be seen walking first.
    Steps(3);
    ASSERT_EQ(follower->CurrentState(), State::Walking);
    // In 33 steps an unhindered follower would pass z = 1.3 and still be far from its slot. Idling
    // here can therefore only come from the blocked movement, not from arriving.
    Steps(30);
    EXPECT_EQ(follower->CurrentState(), State::Idling);
    EXPECT_LT(follower->transform()->position().z, 1.0f);
}

// The target stands diagonally ahead at 45 degrees, so a follower that turned as usual would show
// a yaw on its way. In these two states it may only slide: x grows while the yaw stays at 0.
TEST_F(FollowerTest, PunchingAndBitingKeepMovingWithoutTurning) {
    for (State busy : {State::PunchingRight, State::Biting}) {
        engine::Transform* target = AddTarget({5.0f, 0.0f, 5.0f}, 0.0f);
        TestFollower* follower = AddFollower({0.0f, 0.0f, 0.0f}, target, Vec3(0.0f));
        follower->SetCurrentState(busy);
        Steps(10);
        // Although the follower is moving, the measured speed must not replace the punch or the
        // bite with Walking or Running.
        EXPECT_EQ(follower->CurrentState(), busy);
        EXPECT_GT(follower->transform()->position().x, 0.1f);
        EXPECT_NEAR(follower->transform()->eulerAngles().y, 0.0f, 1e-3f);
        engine::Destroy(follower->gameObject());
        Steps(1);
    }
}

// Start-up keeps the candidate at the chosen index and destroys the others. An index past the end
// is neither clamped nor corrected: with three bodies, 3 and 7 keep none and GeometryIndex still
// returns the number that was set.
TEST_F(FollowerTest, StartUpKeepsOneBody) {
    struct Case {
        int index;
        int kept;  // -1: none
    };
    for (const Case& c : {Case{2, 2}, Case{0, 0}, Case{3, -1}, Case{7, -1}}) {
        SCOPED_TRACE(c.index);
        TestFollower* follower = AddFollower({0.0f, 0.0f, 0.0f}, nullptr, Vec3(0.0f));
        // These references turn false once their object is destroyed, which is how the checks
        // below tell the kept body from the removed ones.
        std::vector<engine::Ref<GameObject>> bodies;
        for (int i = 0; i < 3; ++i) {
            bodies.emplace_back(GameObject::Create("Body", follower->transform()));
        }
        // Candidates and index must both be in place before the first step, since that is when the
        // choice is made.
        follower->geometryCandidates = bodies;
        follower->SetGeometryIndex(c.index);
        Steps(1);
        EXPECT_EQ(follower->GeometryIndex(), c.index);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(static_cast<bool>(bodies[i]), i == c.kept) << i;
        }
    }
}

// No index is set here, so the follower draws one itself. Several runs give different draws a
// chance to come up, and the checks hold for whichever index was picked.
TEST_F(FollowerTest, StartUpPicksARandomBodyAmongTheActiveChildrenOfGeometryParent) {
    for (int run = 0; run < 8; ++run) {
        TestFollower* follower = AddFollower({0.0f, 0.0f, 0.0f}, nullptr, Vec3(0.0f));
        GameObject* parent = GameObject::Create("Bodies", follower->transform());
        std::vector<engine::Ref<GameObject>> children;
        for (bool active : {true, false, true, false, true}) {
            children.emplace_back(GameObject::Create("Body", parent->transform()));
            children.back()->SetActive(active);
        }
        follower->geometryParent = parent->transform();
        // Replaced by the active children.
        follower->geometryCandidates = {GameObject::Create("Stale")};
        Steps(1);
        ASSERT_EQ(follower->geometryCandidates.size(), 3u);
        const int index = follower->GeometryIndex();
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 3);
        // The drawn index counts only the active children, so it has to be mapped back: index 1
        // means child 2. The inactive children 1 and 3 never match and must be gone as well.
        const std::vector<int> activeChildren{0, 2, 4};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(static_cast<bool>(children[i]), i == activeChildren[index]) << i;
        }
        // Being replaced in the list does not destroy a candidate; it stays in the scene.
        EXPECT_TRUE(GameObject::Find("Stale"));
    }
}

// Each property starts out opposite to what the step needs: a body that is not made kinematic and
// interpolates, a box that is off and a follower that walks. That way every check after the call
// sees a real change.
TEST_F(FollowerTest, ModifyToStepMakesAStaticStepOnce) {
    engine::Transform* target = AddTarget({0.0f, 0.0f, 5.0f}, 0.0f);
    TestFollower* follower = AddFollower({0.0f, 0.0f, 0.0f}, target, Vec3(0.0f));
    auto* body = follower->gameObject()->AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    body->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
    auto* box = follower->gameObject()->AddComponent<engine::BoxCollider>();
    box->SetEnabled(false);
    GameObject* child = GameObject::Create("Body", follower->transform());
    Steps(5);
    ASSERT_EQ(follower->CurrentState(), State::Walking);

    follower->ModifyToStep();
    auto* controller = follower->GetComponent<engine::CharacterController>();
    EXPECT_FALSE(controller->enabled());
    EXPECT_TRUE(body->isKinematic());
    EXPECT_EQ(body->interpolation(), engine::RigidbodyInterpolation::None);
    EXPECT_TRUE(box->enabled());
    EXPECT_EQ(follower->gameObject()->layer(), testing_support::kRoadLayer);
    // Only the follower's own object moves to the road layer; its children keep theirs.
    EXPECT_EQ(child->layer(), 0);
    EXPECT_EQ(follower->CurrentState(), State::Idling);

    // A second call changes nothing, and following stays off even with the controller back on.
    controller->SetEnabled(true);
    // Dancing and the re-enabled controller act as markers: a second conversion would switch the
    // controller off and set Idling again, as the first one did.
    follower->SetCurrentState(State::Dancing);
    follower->ModifyToStep();
    EXPECT_TRUE(controller->enabled());
    EXPECT_EQ(follower->CurrentState(), State::Dancing);
    const Vec3 position = follower->transform()->position();
    const engine::Quat rotation = follower->transform()->rotation();
    // The target jumps to the side and behind, so a follower still at work would have to both move
    // and turn. Position and rotation are compared exactly, because nothing at all may touch them.
    target->SetPosition({10.0f, 0.0f, -5.0f});
    Steps(20);
    EXPECT_EQ(follower->transform()->position(), position);
    EXPECT_EQ(follower->transform()->rotation(), rotation);
}

// The step in which the contact begins reports both an enter and a stay, so three steps give one
// enter and three stays. For the "Killer" tag each of these four is followed by a notification,
// eight entries in all; for another tag the four callbacks stand alone.
TEST_F(FollowerTest, AKillerContactNotifiesOnEntryAndAtEveryStay) {
    for (const char* tag : {"Killer", "Zombie"}) {
        SCOPED_TRACE(tag);
        TestFollower* follower = AddFollower({0.0f, 0.0f, 0.0f}, nullptr, Vec3(0.0f));
        GameObject* trap = GameObject::Create("Trap");
        trap->SetTag(tag);
        // Raised by 1 so that the box overlaps the runner, whose transform is at the origin.
        trap->transform()->SetPosition({0.0f, 1.0f, 0.0f});
        trap->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
        Steps(3);
        const bool killer = std::string(tag) == "Killer";
        std::vector<std::string> expected;
        for (const char* callback : {"enter", "stay", "stay", "stay"}) {
            expected.emplace_back(callback);
            if (killer) {
                expected.emplace_back("killer");
            }
        }
        EXPECT_EQ(follower->journal.entries(), expected);
        engine::Destroy(follower->gameObject());
        engine::Destroy(trap);
        Steps(1);
    }
}

}  // namespace

namespace {

// Covers the way from stage text to component: numbers, an offset given as an array, and
// references to objects by name or by path such as "Follower/A".
TEST(FollowerStageTest, StagesSetTheTargetTheSlotAndTheBodies) {
    testing_support::TestContext context;
    // The component types must be registered before loading, because the stage names them only as
    // strings.
    game::RegisterGameComponents();
    const auto result = engine::LoadStageFromText(R"({"objects": [
      {"name": "Player"},
      {"name": "Follower", "children": [{"name": "A"}, {"name": "B"}], "components": [
        {"type": "CharacterController"},
        {"type": "FollowerCharacterController", "speed": 2,
         "geometryCandidates": [{"object": "Follower/A"}, {"object": "Follower/B"}],
         "followTarget": {"object": "Player"}, "followTargetOffset": [1, 0, -2],
         "followOffset": 0.5}]}]})",
                                                  "follower.stage.json");
    ASSERT_TRUE(result.ok()) << result.Report();
    auto* follower = GameObject::Find("Follower")->GetComponent<FollowerCharacterController>();
    // Checked before any step: the references and values are already in place when loading
    // returns.
    EXPECT_EQ(follower->followTarget.get(), GameObject::Find("Player")->transform());
    EXPECT_EQ(follower->followTargetOffset, Vec3(1.0f, 0.0f, -2.0f));
    EXPECT_EQ(follower->followOffset, 0.5f);
    // The first step runs the start-up, which reduces the two listed bodies to one.
    context.Step(1);
    EXPECT_EQ(follower->transform()->childCount(), 1) << "one body survives";
}

}  // namespace
