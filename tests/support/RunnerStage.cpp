/*
 * Provides a runner that journals its notifications and the JSON text of a stage to put it in.
 * RegisterRunnerStageTypes has to run before such a stage is loaded, because the stage refers to
 * the runner by its registered type name. The runner is created by the loader, not by the test, so
 * the journal reaches it through a static pointer shared by all RecordingRunners.
 */
#include "support/RunnerStage.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/ComponentRegistry.h"
#include "game/GameComponents.h"
#include "game/course/StageItem.h"

#include <fmt/format.h>

namespace testing_support {

// Not owned. While it is null, notifications are dropped; a test that sets it must reset it before
// its Journal goes away.
Journal* RecordingRunner::journal = nullptr;

namespace {

void Note(const std::string& entry) {
    if (RecordingRunner::journal) {
        RecordingRunner::journal->Add(entry);
    }
}

}  // namespace

// Like the other overrides here, this only records: the base class version is not called.
void RecordingRunner::OnEnterToGate(engine::Collider* other) {
    Note("OnEnterToGate " + other->gameObject()->name());
}

void RecordingRunner::OnTriggerEnterWithStageBonus(engine::Collider* other) {
    Note("OnTriggerEnterWithStageBonus " + other->gameObject()->name());
}

void RecordingRunner::OnPowerUp(float deltaPower) {
    // fmt prints the shortest text that reads back as the same float, so 0.1f is recorded as 0.1
    // and tests can compare whole strings.
    Note(fmt::format("OnPowerUp {}", deltaPower));
}

void RecordingRunner::OnPowerDown(float deltaPower) {
    Note(fmt::format("OnPowerDown {}", deltaPower));
}

void RecordingRunner::OnStageItemDestroy(game::StageItem* stageItem, int data) {
    // A null item is recorded as "-", as in "OnStageItemDestroy - 2".
    Note(fmt::format("OnStageItemDestroy {} {}", stageItem ? stageItem->gameObject()->name() : "-",
                     data));
}

void RecordingRunner::OnDefeated() {
    Note("OnDefeated");
}

void RecordingRunner::OnFinished() {
    Note("OnFinished");
}

void RecordingRunner::OnReadyToStartBonusStage() {
    Note("OnReadyToStartBonusStage");
}

void RegisterRunnerStageTypes() {
    game::RegisterGameComponents();
    // The registry parameter is generic, so the call to Add needs the template keyword to parse.
    engine::ComponentRegistry::Global().RegisterModule("runner stage tests", [](auto& registry) {
        registry.template Add<RecordingRunner, game::RunCharacterController>("RecordingRunner");
    });
}

std::string RunnerStage(std::string_view runnerFields, std::string_view objects,
                        std::string_view include) {
    // In this format string doubled braces become single JSON braces, and single braces hold the
    // named arguments. The comma arguments keep the JSON valid when a part is empty: runnerFields
    // of "speed": 4 gives {"type": "RecordingRunner", "speed": 4}, while none gives {"type":
    // "RecordingRunner"}. The road box is 1 thick and centred at y = -0.5, so its top lies at y =
    // 0, where the capsule, 1.8 high and centred at 0.9, has its foot.
    return fmt::format(R"({{
  "include": [{include}],
  "settings": {{"gravity": [0, -9.81, 0], "fixedStep": 0.02,
                "layers": {{"8": "Road", "9": "Character"}},
                "screenWidth": 1080, "screenHeight": 1920}},
  "assets": [{{"type": "AnimatorController", "name": "Character", "defaultState": "Idle",
    "parameters": [{{"name": "isWalking", "type": "Bool"}}, {{"name": "isRunning", "type": "Bool"}},
      {{"name": "isWaving", "type": "Bool"}}, {{"name": "isPunching_Left", "type": "Bool"}},
      {{"name": "isDead", "type": "Bool"}}, {{"name": "isDull", "type": "Bool"}},
      {{"name": "isDancing", "type": "Bool"}},
      {{"name": "WalkMultiplier", "type": "Float", "default": 1}},
      {{"name": "RunMultiplier", "type": "Float", "default": 1}}],
    "states": [{{"name": "Idle"}}]}}],
  "objects": [
    {{"name": "Road", "children": [{{"name": "Surface", "layer": "Road", "position": [0, -0.5, 90],
      "components": [{{"type": "BoxCollider", "size": [20, 1, 200]}}]}}]}},
    {{"name": "Player", "tag": "Player", "layer": "Character",
      "components": [
        {{"type": "CharacterController", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]}},
        {{"type": "Animator", "controller": {{"asset": "Character"}}}},
        {{"type": "RecordingRunner"{comma}{runnerFields}}}]}}{more}{objects}
  ]
}})",
                       fmt::arg("include", include), fmt::arg("runnerFields", runnerFields),
                       fmt::arg("comma", runnerFields.empty() ? "" : ", "),
                       fmt::arg("more", objects.empty() ? "" : ",\n    "),
                       fmt::arg("objects", objects));
}

}  // namespace testing_support
