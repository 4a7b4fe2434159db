#include "game/GameComponents.h"

#include "engine/scene/EngineComponents.h"
#include "game/character/HumanoidBody.h"
#include "game/course/AutoRotation.h"
#include "game/course/AutoRotationWithAudio.h"
#include "game/course/AutoTiling.h"
#include "game/course/ClosureTrick.h"
#include "game/course/RunRoadMeshCreator.h"
#include "game/course/SwitchBase.h"
#include "game/ragdoll/AnimationToRagdoll.h"
#include "game/runner/CurvePart.h"
#include "game/runner/RunCharacterAnimationController.h"
#include "game/runner/RunCharacterController.h"
#include "game/zombie/FollowerCharacterController.h"

namespace game {

void RegisterGameComponents(engine::ComponentRegistry& registry) {
    engine::RegisterEngineComponents(registry);
    registry.RegisterModule("game", [](engine::ComponentRegistry& r) {
        r.AddKnownTags(GameTags());
        RegisterRunCharacterAnimationController(r);
        RegisterRunCharacterController(r);
        RegisterCurvePart(r);
        RegisterClosureTricks(r);
        RegisterSwitches(r);
        RegisterRunRoadMeshCreator(r);
        RegisterAutoRotation(r);
        RegisterAutoRotationWithAudio(r);
        RegisterAutoTiling(r);
        RegisterFollowerCharacterController(r);
        RegisterAnimationToRagdoll(r);
        RegisterHumanoidBody(r);
    });
}

}  // namespace game
