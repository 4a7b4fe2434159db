/*
 * Checks how pressing a switch's button leads to its trap closing. The fixture wires a recording
 * switch to a recording fence, and both write to one journal, so tests can compare the order and
 * number of events. PushButton starts the button moving, later frames complete the move, and its
 * end fires the fence. Tests step frames of 0.02 s and check the states shortly before and after a
 * change is due. The last test builds a crasher switch and its trap from stage text instead.
 */
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/StageLoader.h"
#include "game/GameComponents.h"
#include "game/course/SwitchBase.h"
#include "support/Recorder.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using engine::GameObject;
using game::ClosureTrick;
using game::SwitchBase;
using SwitchState = SwitchBase::State;
using TrapState = ClosureTrick::State;

namespace {

class RecordingSwitch : public game::FenceSwitch {
public:
    testing_support::Journal* journal = nullptr;

protected:
    void OnPressed() override {
        // Written before the base call, so that the press stands ahead of the closing which that
        // call sets off.
        journal->Add("pressed");
        FenceSwitch::OnPressed();
    }
};

class RecordingFence : public game::FenceTrick {
public:
    testing_support::Journal* journal = nullptr;

protected:
    void OnStartClosing() override {
        FenceTrick::OnStartClosing();
        journal->Add("closing");
    }
};

class SwitchTest : public ::testing::Test {
protected:
    void SetUp() override { Build(); }

    // A fence switch whose button sinks 0.2 from local y 0.3, wired to a fence that closes in 1 s.
    void Build() {
        GameObject* frame = GameObject::Create("Frame");
        GameObject* obstacle = GameObject::Create("Obstacle", frame->transform());
        obstacle->transform()->SetLocalPosition({-2.0f, 0.0f, 0.0f});
        obstacle->AddComponent<engine::BoxCollider>();
        obstacle->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        fence = GameObject::Create("Fence")->AddComponent<RecordingFence>();
        fence->journal = &journal;
        fence->obstacles.emplace_back(obstacle->GetComponent<engine::Rigidbody>());
        fence->closeDeltaX = 1.0f;
        fence->closeDuration = 1.0f;

        GameObject* object = GameObject::Create("Switch");
        object->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
        GameObject* buttonObject = GameObject::Create("Button", object->transform());
        buttonObject->transform()->SetLocalPosition({0.0f, 0.3f, 0.0f});
        button = buttonObject->transform();
        pushSwitch = object->AddComponent<RecordingSwitch>();
        pushSwitch->journal = &journal;
        pushSwitch->button = button;
        pushSwitch->buttonPressHeight = 0.2f;
        pushSwitch->fenceTrick = fence;
        Steps(1);
    }

    // Fifty steps make one second, which is the key to the step counts in the tests.
    void Steps(int count) { context.Step(count, 0.02f); }

    testing_support::TestContext context;
    testing_support::Journal journal;
    RecordingFence* fence = nullptr;
    engine::Transform* button = nullptr;
    RecordingSwitch* pushSwitch = nullptr;
};

TEST_F(SwitchTest, TheButtonSinksWithAnOvershootThenTheSwitchFiresItsTrapOnce) {
    for (bool pressOnce : {false, true}) {
        SCOPED_TRACE(pressOnce);
        if (pressOnce) {
            journal.Clear();
            // Makes a second fence and switch and points the members at them; the journal is
            // cleared first to drop the previous round's entries.
            Build();
        }
        pushSwitch->isPressOnce = pressOnce;
        pushSwitch->PushButton();
        EXPECT_EQ(pushSwitch->CurrentState(), SwitchState::BeingPressed);
        float lowest = button->localPosition().y;
        // After 23 steps, 0.46 s, the button is still on its way; the 3 further steps below reach
        // 0.52 s and must find it pressed.
        for (int frame = 0; frame < 23; ++frame) {
            Steps(1);
            lowest = std::min(lowest, button->localPosition().y);
            pushSwitch->PushButton();  // ignored while the button moves
        }
        EXPECT_EQ(pushSwitch->CurrentState(), SwitchState::BeingPressed);
        EXPECT_EQ(fence->CurrentState(), TrapState::Standby) << "the trap waits for the button";
        // The button is to end at 0.3 - 0.2 = 0.1, so a reading under 0.09 proves that it dipped
        // past its end.
        EXPECT_LT(lowest, 0.1f - 0.01f) << "out-back overshoots below its end";

        Steps(3);
        EXPECT_EQ(pushSwitch->CurrentState(), SwitchState::Pressed);
        EXPECT_EQ(fence->CurrentState(), TrapState::BeingClosed);
        EXPECT_FLOAT_EQ(button->localPosition().y, 0.3f - 0.2f);
        pushSwitch->PushButton();
        // Gives the collider's removal a frame to take effect. With isPressOnce the switch loses
        // its collider after the press; otherwise the collider stays.
        Steps(1);
        EXPECT_EQ(pushSwitch->GetComponent<engine::Collider>() == nullptr, pressOnce);
        // The 24 extra pushes, 23 during the move and one after it, must leave a single entry of
        // each kind.
        EXPECT_EQ(journal.entries(), (std::vector<std::string>{"pressed", "closing"}));
        Steps(100);
        EXPECT_EQ(pushSwitch->CurrentState(), SwitchState::Pressed) << "never back to Standby";
        EXPECT_FLOAT_EQ(button->localPosition().y, 0.1f);
    }
}

TEST_F(SwitchTest, PressingAFenceThatIsAlreadyClosingDoesNotRestartIt) {
    fence->StartClosing();
    Steps(10);
    // Ten steps of pressing follow ten of closing, so the press ends while the fence, which needs
    // 50, is still under way.
    pushSwitch->buttonPressDuration = 0.2f;
    pushSwitch->PushButton();
    Steps(12);
    ASSERT_EQ(pushSwitch->CurrentState(), SwitchState::Pressed);
    EXPECT_EQ(journal.entries(), (std::vector<std::string>{"closing", "pressed"}));
    // Closed on the first closing's clock: 1 s after it began, not 1 s after the press.
    Steps(28);
    // 10 + 12 + 28 steps make exactly 1 s. A closing restarted by the press would have begun at
    // about 0.4 s and still be running here.
    EXPECT_EQ(fence->CurrentState(), TrapState::Closed);
}

TEST_F(SwitchTest, ASwitchWithoutAButtonNeverWorks) {
    pushSwitch->button = nullptr;
    pushSwitch->PushButton();
    // One second is about twice the default press time, so a late reaction would show.
    Steps(50);
    EXPECT_EQ(pushSwitch->CurrentState(), SwitchState::Standby);
    EXPECT_TRUE(journal.entries().empty());
}

TEST(SwitchStageTest, StagesWireSwitchesToTheirTraps) {
    testing_support::TestContext context;
    game::RegisterGameComponents();
    // Children are referred to by path from their root object, as in Switch/Button and Frame/Bar,
    // so renaming an object here means changing its references too.
    const auto result = engine::LoadStageFromText(R"({"objects": [
      {"name": "Frame", "children": [{"name": "Bar", "position": [2, 0, 0],
        "components": [{"type": "BoxCollider"}, {"type": "Rigidbody", "isKinematic": true}]}]},
      {"name": "Crusher", "components": [{"type": "CrasherTrick",
        "obstacles": [{"component": "Frame/Bar"}], "closeDeltaX": 1, "closeDuration": 0.2}]},
      {"name": "Switch", "children": [{"name": "Button"}], "components": [
        {"type": "CrasherSwitch", "button": {"object": "Switch/Button"},
         "buttonPressHeight": 0.1, "buttonPressDuration": 0.2, "isPressOnce": true,
         "crasherTrick": {"component": "Crusher"}}]}]})",
                                                  "switch.stage.json");
    ASSERT_TRUE(result.ok()) << result.Report();
    auto* crasherSwitch = GameObject::Find("Switch")->GetComponent<game::CrasherSwitch>();
    auto* crusher = GameObject::Find("Crusher")->GetComponent<game::CrasherTrick>();
    context.Step(1, 0.02f);
    crasherSwitch->PushButton();
    // The press takes 0.2 s and the crusher another 0.2 s: at 0.24 s it has started but not
    // closed, and at 0.48 s it has closed.
    context.Step(12, 0.02f);
    EXPECT_EQ(crusher->CurrentState(), TrapState::BeingClosed);
    // The stage text gives the bar no tag, so this one was put on it by the running game code.
    EXPECT_EQ(GameObject::Find("Bar")->tag(), "Killer");
    context.Step(12, 0.02f);
    EXPECT_EQ(crusher->CurrentState(), TrapState::Closed);
}

}  // namespace
