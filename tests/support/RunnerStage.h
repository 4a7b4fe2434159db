#pragma once

#include "game/runner/RunCharacterController.h"
#include "support/Recorder.h"

#include <string>
#include <string_view>

namespace testing_support {

// A runner whose notifications write "<name> <arguments>" to `journal` ("OnPowerUp 0.1",
// "OnStageItemDestroy Zombie 2"), registered for stage files as "RecordingRunner".
class RecordingRunner : public game::RunCharacterController {
public:
    static Journal* journal;

    using RunCharacterController::IsStageBonusPhase;
    using RunCharacterController::SetIsStageBonusPhase;

protected:
    void OnEnterToGate(engine::Collider* other) override;
    void OnTriggerEnterWithStageBonus(engine::Collider* other) override;
    void OnPowerUp(float deltaPower) override;
    void OnPowerDown(float deltaPower) override;
    void OnStageItemDestroy(game::StageItem* stageItem, int data) override;
    void OnDefeated() override;
    void OnFinished() override;
    void OnReadyToStartBonusStage() override;
};

// Registers the game's components and RecordingRunner (once).
void RegisterRunnerStageTypes();

// A stage of the game's settings (layers "Road" 8 and "Character" 9, 0.02 s physics steps): a
// road 20 wide from z = -10 to 190, a runner "Player" at the origin (a capsule controller, an
// animator with the game's parameters and a RecordingRunner with `runnerFields`, a JSON member
// list such as `"speed": 4, "autoWalking": true`) and the given `objects` (JSON objects, comma
// separated). `include` names template files to include.
std::string RunnerStage(std::string_view runnerFields, std::string_view objects,
                        std::string_view include = "");

}  // namespace testing_support
