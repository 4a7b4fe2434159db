/*
 * Exercises a trap that slides its obstacles together, stays shut or reopens, and plays a sound at
 * the start and at the end of the closing. StartClosing begins the cycle, and physics steps of
 * 0.02 s carry it from BeingClosed through Closed to BeingOpened and back to Standby. The fixture
 * supplies a turned and scaled parent frame, kinematic obstacles, silent sounds and the trap
 * itself. Step counts are chosen to land a little before or after a duration runs out, so that no
 * check hangs on the exact frame of a change.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/course/ClosureTrick.h"
#include "support/Recorder.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::GameObject;
using engine::Vec3;
using game::ClosureTrick;
using State = ClosureTrick::State;

namespace {

// Records the notifications with what a listener would see at that moment.
class RecordingTrick : public ClosureTrick {
public:
    // Not owned. Has to be set before StartClosing, because both notifications write to it without
    // a null check, and it must outlive the trap's last notification.
    testing_support::Journal* journal = nullptr;

protected:
    // The base runs first, so that the entry shows whether the sound is playing once the base has
    // done its part.
    void OnStartClosing() override {
        ClosureTrick::OnStartClosing();
        journal->Add("closing, sound " + std::to_string(startClosingSE->isPlaying()));
    }
    // The state is recorded as a number; 2 is Closed.
    void OnClosed() override {
        ClosureTrick::OnClosed();
        journal->Add("closed in state " + std::to_string(static_cast<int>(CurrentState())) +
                     ", sound " + std::to_string(closedSE->isPlaying()));
    }
};

class ClosureTrickTest : public ::testing::Test {
protected:
    // A trap frame at (10, 0, 5) turned 90 degrees and scaled 2, so that local and world differ.
    void SetUp() override {
        frame = GameObject::Create("Frame")->transform();
        frame->SetPosition({10.0f, 0.0f, 5.0f});
        frame->SetEulerAngles({0.0f, 90.0f, 0.0f});
        frame->SetLocalScale(Vec3(2.0f));
    }

    // The position is set before the body is added, so the body starts out there. A null parent
    // makes the local position a world position.
    engine::Rigidbody* AddObstacle(const Vec3& localPosition, engine::Transform* parent) {
        GameObject* object = GameObject::Create("Obstacle", parent);
        object->transform()->SetLocalPosition(localPosition);
        object->AddComponent<engine::BoxCollider>();
        auto* body = object->AddComponent<engine::Rigidbody>();
        body->SetIsKinematic(true);
        return body;
    }

    engine::AudioSource* AddSound(const char* name) {
        // Built inactive, so that the source never plays on its own.
        GameObject* object = GameObject::Create(name);
        object->SetActive(false);
        auto* source = object->AddComponent<engine::AudioSource>();
        source->playOnAwake = false;
        // Ten thousand silent samples at a rate of 1000 last ten seconds, far longer than a test
        // runs, so a sound that has been started is still playing when it is checked.
        source->clip = engine::AudioClip::Create(name, std::vector<float>(10000, 0.0f), 1000);
        object->SetActive(true);
        return source;
    }

    // T picks the kind of trap. Its fields are filled after it is created, so a test calls this
    // before its first step. The obstacles travel 1.5 along the x axis of their parent, which is 3
    // in world units under the frame's scale of 2.
    template <class T>
    T* AddTrap(std::vector<engine::Rigidbody*> bodies, float closeDuration, float openDuration) {
        auto* trap = GameObject::Create("Trap")->AddComponent<T>();
        for (engine::Rigidbody* body : bodies) {
            trap->obstacles.emplace_back(body);
        }
        trap->closeDeltaX = 1.5f;
        trap->closeDuration = closeDuration;
        trap->openDuration = openDuration;
        trap->startClosingSE = AddSound("start");
        trap->closedSE = AddSound("closed");
        return trap;
    }

    // One physics step per frame.
    void Steps(int count) { context.Step(count, 0.02f); }

    testing_support::TestContext context;
    engine::Transform* frame = nullptr;
};

TEST_F(ClosureTrickTest, ClosesAfterCloseDurationAndReopensOnlyWithAnOpenDuration) {
    struct Case {
        float openDuration;
        State atOneAndAHalf;  // state just after close + open duration
        State afterThat;
        bool closesAgain;
    };
    for (const Case& c : {Case{0.0f, State::Closed, State::Closed, false},
                          Case{-1.0f, State::Closed, State::Closed, false},
                          Case{0.5f, State::BeingOpened, State::Standby, true}}) {
        SCOPED_TRACE(c.openDuration);
        testing_support::Journal journal;
        auto* trap =
            AddTrap<RecordingTrick>({AddObstacle({-2, 0, 0}, frame)}, 1.0f, c.openDuration);
        trap->journal = &journal;
        Steps(1);

        // The state changes within the call itself, before any step.
        trap->StartClosing();
        EXPECT_EQ(trap->CurrentState(), State::BeingClosed);
        Steps(48);
        EXPECT_EQ(trap->CurrentState(), State::BeingClosed);
        EXPECT_EQ(journal.entries(), std::vector<std::string>{"closing, sound 1"});
        trap->StartClosing();  // ignored while closing
        Steps(4);
        EXPECT_EQ(trap->CurrentState(), c.atOneAndAHalf);
        // The sound and the notification come in the Closed state, before any reopening.
        EXPECT_EQ(journal.entries(),
                  (std::vector<std::string>{"closing, sound 1", "closed in state 2, sound 1"}));
        Steps(21);
        EXPECT_EQ(trap->CurrentState(), c.atOneAndAHalf);
        Steps(4);
        EXPECT_EQ(trap->CurrentState(), c.afterThat);

        // Accepted from Standby only. A trap that reopened adds a third entry to the journal, one
        // that stayed shut adds none.
        trap->StartClosing();
        EXPECT_EQ(trap->CurrentState(), c.closesAgain ? State::BeingClosed : State::Closed);
        EXPECT_EQ(journal.entries().size(), c.closesAgain ? 3u : 2u);
        // The journal belongs to this pass of the loop and the trap points to it, so the trap is
        // removed before the journal goes.
        engine::Destroy(trap->gameObject());
        Steps(1);
    }
}

// Each obstacle moves 1.5 toward x = 0, from -2 to -0.5 and from 2 to 0.5, while its y and z go to
// 0. Thirty steps are 0.6 s, enough for the closing time of 0.5 s.
TEST_F(ClosureTrickTest, ObstaclesSlideTowardTheCentreLineOfTheirFrame) {
    struct Case {
        Vec3 start;
        Vec3 closed;
    };
    const std::vector<Case> cases{
        {{-2.0f, 0.5f, 0.3f}, {-0.5f, 0.0f, 0.0f}},
        {{2.0f, 0.5f, -0.3f}, {0.5f, 0.0f, 0.0f}},
        {{0.0f, 0.5f, 1.0f}, {1.5f, 0.0f, 0.0f}},  // from the centre toward +X
    };
    std::vector<engine::Rigidbody*> bodies;
    for (const Case& c : cases) {
        bodies.push_back(AddObstacle(c.start, frame));
    }
    // Without a frame an obstacle keeps its place.
    engine::Rigidbody* loose = AddObstacle({3.0f, 1.0f, 2.0f}, nullptr);
    // Comes after the obstacles of the table, so the indices in the loop below still match the
    // cases.
    bodies.push_back(loose);
    auto* trap = AddTrap<ClosureTrick>(bodies, 0.5f, 0.0f);
    Steps(1);

    trap->StartClosing();
    Steps(30);
    ASSERT_EQ(trap->CurrentState(), State::Closed);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Compared in the frame's own coordinates, since its turn and scale make the world
        // positions look quite different.
        const Vec3 local = frame->InverseTransformPoint(bodies[i]->position());
        EXPECT_NEAR(local.x, cases[i].closed.x, 1e-4f) << i;
        EXPECT_NEAR(local.y, 0.0f, 1e-4f) << i;
        EXPECT_NEAR(local.z, 0.0f, 1e-4f) << i;
    }
    EXPECT_EQ(loose->position(), Vec3(3.0f, 1.0f, 2.0f));
}

TEST_F(ClosureTrickTest, ReopeningReturnsToThePositionsOfWhenTheClosingBegan) {
    engine::Rigidbody* left = AddObstacle({-2.0f, 0.0f, 0.0f}, frame);
    engine::Rigidbody* right = AddObstacle({2.0f, 0.3f, 0.0f}, frame);
    auto* trap = AddTrap<ClosureTrick>({left, right}, 0.4f, 0.4f);
    Steps(1);
    // Moved after start-up: the closing saves where they are now.
    left->SetPosition(left->position() + Vec3(0.0f, 0.0f, 1.0f));
    const Vec3 leftStart = left->position();
    const Vec3 rightStart = right->position();

    trap->StartClosing();
    // 0.44 s, just past the closing time of 0.4 s, so the reopening has barely begun.
    Steps(22);
    ASSERT_EQ(trap->CurrentState(), State::BeingOpened);
    // Shows that the obstacle really left its place; otherwise the return below would prove
    // nothing.
    EXPECT_GT(glm::distance(left->position(), leftStart), 1.0f);
    Steps(22);
    ASSERT_EQ(trap->CurrentState(), State::Standby);
    EXPECT_LT(glm::distance(left->position(), leftStart), 1e-4f);
    EXPECT_LT(glm::distance(right->position(), rightStart), 1e-4f);
}

// The tag changes as soon as StartClosing is called and is gone again by the time the trap
// reopens, so touching the obstacles on their way back is not marked as deadly.
TEST_F(ClosureTrickTest, CrasherIsDeadlyOnlyWhileItCloses) {
    engine::Rigidbody* left = AddObstacle({-2.0f, 0.0f, 0.0f}, frame);
    engine::Rigidbody* right = AddObstacle({2.0f, 0.0f, 0.0f}, frame);
    auto* trap = AddTrap<game::CrasherTrick>({left, right}, 1.0f, 0.5f);
    Steps(1);
    auto tags = [&] { return left->gameObject()->tag() + " " + right->gameObject()->tag(); };
    EXPECT_EQ(tags(), "Untagged Untagged");

    trap->StartClosing();
    EXPECT_EQ(tags(), "Killer Killer");
    Steps(48);
    EXPECT_EQ(tags(), "Killer Killer");
    Steps(4);
    ASSERT_EQ(trap->CurrentState(), State::BeingOpened);
    EXPECT_EQ(tags(), "Untagged Untagged");
    Steps(25);
    ASSERT_EQ(trap->CurrentState(), State::Standby);
    EXPECT_EQ(tags(), "Untagged Untagged");
}

// With nothing to move, the call neither changes the state nor plays the sound.
TEST_F(ClosureTrickTest, ATrapWithoutObstaclesIgnoresStartClosing) {
    auto* trap = AddTrap<ClosureTrick>({}, 1.0f, 0.0f);
    Steps(1);
    trap->StartClosing();
    EXPECT_EQ(trap->CurrentState(), State::Standby);
    EXPECT_FALSE(trap->startClosingSE->isPlaying());
}

TEST_F(ClosureTrickTest, MissingSoundsAreSkipped) {
    auto* trap = AddTrap<ClosureTrick>({AddObstacle({-2, 0, 0}, frame)}, 0.1f, 0.0f);
    trap->startClosingSE = nullptr;
    trap->closedSE = nullptr;
    Steps(1);
    trap->StartClosing();
    Steps(10);
    EXPECT_EQ(trap->CurrentState(), State::Closed);
    // A missing sound is no error: the whole closing runs without a line in the log.
    EXPECT_TRUE(context.log().lines().empty());
}

}  // namespace
