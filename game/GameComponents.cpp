/*
 * Fills a component registry with what a stage of this game may use. The engine's types go in
 * first, then a module named "game" adds the tag list, runs one register function after another
 * and ends with the stage lint rules. The rules read component fields by name, so the
 * registrations here and the strings in game/StageRules.cpp and game/RoadFootprint.cpp have to
 * agree.
 */
#include "game/GameComponents.h"

#include "engine/scene/EngineComponents.h"
#include "game/StageRules.h"
#include "game/character/HumanoidBody.h"
#include "game/course/AutoRotation.h"
#include "game/course/AutoRotationWithAudio.h"
#include "game/course/AutoTiling.h"
#include "game/course/BonusGaugeGenerator.h"
#include "game/course/BonusGaugeUnit.h"
#include "game/course/ClosureTrick.h"
#include "game/course/RunRoadMeshCreator.h"
#include "game/course/StageItem.h"
#include "game/course/SwitchBase.h"
#include "game/input/MoveByKey.h"
#include "game/input/ObjectDragger.h"
#include "game/input/PinchZoom.h"
#include "game/input/TapDragPan.h"
#include "game/input/TouchScreenHandler.h"
#include "game/ragdoll/AnimationToRagdoll.h"
#include "game/ragdoll/RagdollAutopilot.h"
#include "game/ragdoll/RagdollCollisionHandler.h"
#include "game/ragdoll/RagdollWalker.h"
#include "game/ragdoll/TorqueTest.h"
#include "game/runner/CurvePart.h"
#include "game/runner/DefeatOnKiller.h"
#include "game/runner/FeedbackEffects.h"
#include "game/runner/GroundAnchor.h"
#include "game/runner/RunCharacterAnimationController.h"
#include "game/runner/RunCharacterController.h"
#include "game/services/ParticleSystemDestroyer.h"
#include "game/services/SetDepthTextureMode.h"
#include "game/zombie/AnimatorRandomizer.h"
#include "game/zombie/BpmMatching.h"
#include "game/zombie/FollowerCharacterController.h"
#include "game/zombie/LightAdjuster.h"
#include "game/zombie/MaterialColorChanger.h"
#include "game/zombie/RunSceneManagerBase.h"
#include "game/zombie/TurnAndWave.h"
#include "game/zombie/VCamTarget1.h"
#include "game/zombie/Weapon.h"
#include "game/zombie/ZombiGenerator.h"
#include "game/zombie/ZombieFollowerCharacterController.h"
#include "game/zombie/ZombieFollowerGenerator.h"
#include "game/zombie/ZombiePlayerController.h"
#include "game/zombie/ZombieStageSceneManager.h"

namespace game {

void RegisterGameComponents(engine::ComponentRegistry& registry) {
    // RoadFootprint looks up the engine's collider types in the linter's registry by C++ type and
    // treats an unregistered type as no match. Linting with a registry that lacked them would find
    // no BoxCollider, and the first solid road collider would end the measurement.
    engine::RegisterEngineComponents(registry);
    registry.RegisterModule("game", [](engine::ComponentRegistry& r) {
        // Tags are compared as plain text: CheckPlayable looks for "MainCamera", "Player" and
        // "FinishPoint", so a tag renamed in GameTags must be renamed there as well.
        r.AddKnownTags(GameTags());
        RegisterRunCharacterAnimationController(r);
        RegisterRunCharacterController(r);
        RegisterCurvePart(r);
        RegisterGroundAnchor(r);
        RegisterFeedbackEffects(r);
        RegisterDefeatOnKiller(r);
        RegisterClosureTricks(r);
        RegisterSwitches(r);
        RegisterRunRoadMeshCreator(r);
        RegisterAutoRotation(r);
        RegisterAutoRotationWithAudio(r);
        RegisterAutoTiling(r);
        // CheckFollowerSlots reads `followTarget` and `followTargetOffset` of this type by name.
        RegisterFollowerCharacterController(r);
        RegisterZombieFollowerCharacterController(r);
        RegisterZombieFollowerGenerator(r);
        RegisterZombiePlayerController(r);
        RegisterWeapon(r);
        // CheckHordes reads `origin`, `numberOfZombies` and `maxColumns` by name, the last two as
        // int; a changed name or type has to be carried over there.
        RegisterZombiGenerator(r);
        RegisterRunSceneManagerBase(r);
        RegisterZombieStageSceneManager(r);
        RegisterAnimationToRagdoll(r);
        RegisterStageItem(r);
        RegisterRagdollWalker(r);
        RegisterRagdollAutopilot(r);
        RegisterRagdollCollisionHandler(r);
        RegisterTorqueTest(r);
        RegisterHumanoidBody(r);
        RegisterBonusGaugeUnit(r);
        RegisterBonusGaugeGenerator(r);
        RegisterTurnAndWave(r);
        RegisterBpmMatching(r);
        RegisterAnimatorRandomizer(r);
        RegisterMaterialColorChanger(r);
        RegisterVCamTarget1(r);
        RegisterLightAdjuster(r);
        RegisterTouchScreenHandler(r);
        RegisterPinchZoom(r);
        RegisterTapDragPan(r);
        RegisterObjectDragger(r);
        RegisterMoveByKey(r);
        RegisterSetDepthTextureMode(r);
        RegisterParticleSystemDestroyer(r);
        // Takes no registry: the rules go to the linter's own list, whichever registry is being
        // filled.
        RegisterStageRules();
    });
}

}  // namespace game
