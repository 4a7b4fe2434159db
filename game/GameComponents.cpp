#include "game/GameComponents.h"

#include "engine/scene/EngineComponents.h"
#include "game/runner/CurvePart.h"
#include "game/runner/RunCharacterAnimationController.h"
#include "game/runner/RunCharacterController.h"

namespace game {

void RegisterGameComponents(engine::ComponentRegistry& registry) {
    engine::RegisterEngineComponents(registry);
    registry.RegisterModule("game", [](engine::ComponentRegistry& r) {
        r.SetKnownTags(GameTags());
        RegisterRunCharacterAnimationController(r);
        RegisterRunCharacterController(r);
        RegisterCurvePart(r);
    });
}

}  // namespace game
