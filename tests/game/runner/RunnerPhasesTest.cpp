/*
 * Checks how a runner responds to defeat, gates, the bonus phase, the bonus stage event and
 * changes of power. Stages come from text, and RecordingRunner writes its notifications into the
 * fixture's journal, so tests can compare the entries and their order. Contacts need steps in
 * which the runner walks through trigger boxes. Defeat, events and power changes are checked right
 * after the call, with no step between. The journal is connected before loading and released in
 * TearDown.
 */
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/scene/StageLoader.h"
#include "game/core/CharacterPowerManager.h"
#include "game/core/EventManager.h"
#include "support/RunnerStage.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::GameObject;
using engine::Vec3;
using testing_support::Journal;
using testing_support::RecordingRunner;
using State = game::RunCharacterAnimationController::State;
using Entries = std::vector<std::string>;

namespace {

class RunnerPhasesTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::RegisterRunnerStageTypes();
        RecordingRunner::journal = &journal;
    }
    // The pointer is static and would otherwise refer to a destroyed journal in later tests.
    void TearDown() override { RecordingRunner::journal = nullptr; }

    RecordingRunner* Load(std::string_view runnerFields, std::string_view objects = "") {
        const engine::StageLoadResult stage = engine::LoadStageFromText(
            testing_support::RunnerStage(runnerFields, objects), "phases.stage");
        EXPECT_TRUE(stage.ok()) << stage.Report();
        Steps(3);
        GameObject* player = GameObject::Find("Player");
        return player ? player->GetComponent<RecordingRunner>() : nullptr;
    }
    void Steps(int count) { context.Step(count, 0.02f); }

    testing_support::TestContext context;
    Journal journal;
};

// A trigger box across the road at `z`.
std::string Line(const char* name, const char* tag, float z) {
    // The box is 20 units wide, stands from y = 0 to 2 and is 0.5 deep, so a runner keeping to the
    // road cannot walk round it and leaves it 0.25 units past `z`.
    return std::string(R"({"name": ")") + name + R"(", "tag": ")" + tag +
           R"(", "position": [0, 1, )" + std::to_string(z) +
           R"(], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [20, 2, 0.5]}]})";
}

TEST_F(RunnerPhasesTest, DefeatEndsTheRunnerOnceAndNotifiesEveryTime) {
    RecordingRunner* runner = Load(R"("speed": 4, "autoWalking": true)");
    ASSERT_NE(runner, nullptr);
    GameObject* player = runner->gameObject();
    auto* capsule = player->AddComponent<engine::CapsuleCollider>();
    capsule->SetIsTrigger(true);
    // Turns false when the collider is destroyed, so the removal can be checked without touching a
    // dead pointer.
    engine::Ref<engine::CapsuleCollider> capsuleRef(capsule);
    runner->Defeated();
    // State, animator flag and controller change within the call itself; the capsule is checked
    // only after a step.
    EXPECT_EQ(runner->CurrentState(), State::Dead);
    EXPECT_TRUE(player->GetComponent<engine::Animator>()->GetBool("isDead"));
    EXPECT_FALSE(player->GetComponent<engine::CharacterController>()->enabled());
    Steps(1);
    EXPECT_FALSE(capsuleRef) << "the capsule collider is removed";
    // The character controller is switched off but kept, unlike the capsule.
    EXPECT_NE(player->GetComponent<engine::CharacterController>(), nullptr);
    const Vec3 at = runner->transform()->position();
    Steps(20);
    EXPECT_EQ(runner->transform()->position(), at) << "no controller, no motion";

    // A second defeat only notifies: the state is not entered again.
    player->GetComponent<engine::Animator>()->SetBool("isDead", false);
    runner->Defeated();
    EXPECT_FALSE(player->GetComponent<engine::Animator>()->GetBool("isDead"));
    EXPECT_EQ(journal.entries(), (Entries{"OnDefeated", "OnDefeated"}));
}

TEST_F(RunnerPhasesTest, GatesNotifyOnceAndBonusContactsOnlyInTheBonusPhase) {
    RecordingRunner* runner =
        Load(R"("speed": 4, "autoWalking": true)", Line("Gate", "Gate", 3) + ",\n" +
                                                       Line("Bonus 1", "StageBonus", 5) + ",\n" +
                                                       Line("Bonus 2", "StageBonus", 9));
    ASSERT_NE(runner, nullptr);
    // 1.5 s at speed 4 brings the runner to about z = 6: past the gate at 3 and the block at 5,
    // but short of the one at 9. The block at 5 leaves no entry because the bonus phase is still
    // off.
    Steps(75);  // past the gate and the first bonus block
    ASSERT_GT(runner->transform()->position().z, 5.5f);
    EXPECT_EQ(journal.entries(), (Entries{"OnEnterToGate Gate"}));
    runner->SetIsStageBonusPhase(true);
    Steps(60);
    ASSERT_GT(runner->transform()->position().z, 9.5f);
    // Back through the gate: it was handled once already.
    runner->transform()->SetPosition({0, 0, 1});
    // From z = 1 these 4.8 units cross the gate and the first block again. The gate stays silent,
    // but the block now notifies: passing it before the phase did not use it up.
    Steps(60);
    EXPECT_EQ(journal.entries(),
              (Entries{"OnEnterToGate Gate", "OnTriggerEnterWithStageBonus Bonus 2",
                       "OnTriggerEnterWithStageBonus Bonus 1"}));
}

TEST_F(RunnerPhasesTest, TheBonusStageSignalReachesOnlyAnEnabledRunner) {
    RecordingRunner* runner = Load("");
    ASSERT_NE(runner, nullptr);
    game::EventManager::Instance()->TriggerEvent("Event_OnReadyToStartBonusStage");
    runner->SetEnabled(false);
    game::EventManager::Instance()->TriggerEvent("Event_OnReadyToStartBonusStage");
    runner->SetEnabled(true);
    game::EventManager::Instance()->TriggerEvent("Event_OnReadyToStartBonusStage");
    // Three signals but two entries: the one sent while the runner was disabled is dropped, not
    // delivered later, and enabling the runner connects it again.
    EXPECT_EQ(journal.entries(), (Entries{"OnReadyToStartBonusStage", "OnReadyToStartBonusStage"}));
}

TEST_F(RunnerPhasesTest, TheRunnerLooksDullBelowThreeTenthsOfPower) {
    RecordingRunner* runner = Load("");
    ASSERT_NE(runner, nullptr);
    auto* power = game::CharacterPowerManager::Instance();
    ASSERT_FLOAT_EQ(power->CurrentPower(), 0.2f);
    EXPECT_TRUE(runner->IsDull()) << "the run starts dull";
    struct Step {
        float power;
        bool dull;
    };
    for (const Step& step :
         {Step{0.3f, false}, Step{0.29f, true}, Step{1.0f, false}, Step{0.0f, true}}) {
        power->SetCurrentPower(step.power);
        EXPECT_EQ(runner->IsDull(), step.dull) << step.power;
    }
    runner->SetEnabled(false);
    // 0.8 would end the dull look of an enabled runner. The look set at power 0 has to stay.
    power->SetCurrentPower(0.8f);
    EXPECT_TRUE(runner->IsDull()) << "a disabled runner does not follow the power";
}

}  // namespace
