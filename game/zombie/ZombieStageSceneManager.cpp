/*
 * Runs the stage's finale in two steps linked by the player. The finish gives the player its last
 * two destinations; the player's kick raises an event that comes back here and turns the boss into
 * a pushed ragdoll. The hit stores the boss's pelvis, which a routine then watches frame by frame
 * until it rests and the celebration can begin.
 */
#include "game/zombie/ZombieStageSceneManager.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/ComponentRegistry.h"
#include "game/core/EventManager.h"
#include "game/core/EventNames.h"
#include "game/course/ClosureTrick.h"
#include "game/ragdoll/AnimationToRagdoll.h"
#include "game/zombie/ZombiePlayerController.h"

#include <glm/geometric.hpp>

namespace game {

namespace {

using Listener = EventManager::Listener;

}  // namespace

void ZombieStageSceneManager::Start() {
    RunSceneManagerBase::Start();
    _player = engine::FindObjectOfType<ZombiePlayerController>();
}

void ZombieStageSceneManager::OnEnable() {
    RunSceneManagerBase::OnEnable();
    EventManager::Instance()->StartListening(
        EventNames::OnHitBossZombie,
        Listener::Bind(this, &ZombieStageSceneManager::OnHitBossZombie));
}

void ZombieStageSceneManager::OnDisable() {
    RunSceneManagerBase::OnDisable();
    // Names the same object and method as OnEnable, so that the listener removed is the one added
    // there.
    EventManager::Instance()->StopListening(
        EventNames::OnHitBossZombie,
        Listener::Bind(this, &ZombieStageSceneManager::OnHitBossZombie));
}

void ZombieStageSceneManager::OnFinished() {
    RunSceneManagerBase::OnFinished();
    if (finishFenceTrick) {
        finishFenceTrick->StartClosing();
    }
    DisableVirtualCamera(0);
    if (!bossZombie) {
        return;
    }
    // The boss's turn places the points; its scale does not stretch them.
    const engine::Quat turn = bossZombie->rotation();
    // With forward as +z, a boss at (0, 0, 50) turned half round and an offset of (0, 0, 1) put
    // the attack point at (0, 0, 49) and the approach point at (0, 0, 47.5).
    const engine::Vec3 attack = bossZombie->position() + turn * attackZombiePositionOffset;
    const engine::Vec3 approach = attack + turn * engine::math::kForward * ApproachDistance_;
    if (_player) {
        // The order matters: the player kicks when one destination is left and stops when none is.
        _player->SetDestinations({approach, attack});
    }
}

void ZombieStageSceneManager::OnHitBossZombie() {
    if (bossZombie) {
        engine::GameObject* boss = bossZombie->gameObject();
        if (auto* animator = boss->GetComponent<engine::Animator>()) {
            animator->SetBool("isDead2", true);
        }
        if (auto* ragdoll = boss->GetComponent<AnimationToRagdoll>()) {
            // The ragdoll comes before the push, as a body still moved kinematically would ignore
            // an impulse.
            ragdoll->SetIsRagdoll(true);
            if (ragdoll->pelvis) {
                ragdoll->pelvis->AddForce(zombieHitForce, engine::ForceMode::Impulse);
                // Must be stored before the routine starts, because the routine ends at once when
                // it finds no pelvis.
                _bossZombiePelvis = ragdoll->pelvis;
                StartRoutine(CheckBossZombieLanding(LandingCheckDelay_));
            }
        }
    }
    DisableVirtualCamera(1);
}

engine::Routine ZombieStageSceneManager::CheckBossZombieLanding(float delay) {
    if (!_bossZombiePelvis) {
        co_return;
    }
    // Gives the push time to act; a pelvis that has not yet picked up speed would pass for one at
    // rest.
    if (delay > 0.0f) {
        co_await engine::WaitForSeconds{delay};
    }
    // The reference is tested again each frame, since the boss may be destroyed during the wait;
    // the confetti still follows then. The speed counts in all directions: falling at 0.5 keeps
    // the loop waiting, while (0.03, 0, 0.04), a speed of 0.05, ends it.
    while (_bossZombiePelvis && glm::length(_bossZombiePelvis->velocity()) > RestingSpeed_) {
        co_await engine::WaitForNextFrame{};
    }
    co_await engine::WaitForSeconds{ConfettiDelay_};
    if (confetti) {
        confetti->SetActive(true);
    }
}

void RegisterZombieStageSceneManager(engine::ComponentRegistry& registry) {
    using Manager = ZombieStageSceneManager;
    registry.Add<Manager, RunSceneManagerBase>("ZombieStageSceneManager")
        .Field("finishFenceTrick", &Manager::finishFenceTrick,
               "the fence that starts closing when the runner crosses the finish line")
        .Field("bossZombie", &Manager::bossZombie,
               "the boss's root, with an Animator (bool \"isDead2\") and an AnimationToRagdoll")
        .Required()
        .Field("attackZombiePositionOffset", &Manager::attackZombiePositionOffset,
               "where the runner stands to kick, from the boss in its axes; it approaches from "
               "1.5 further along the boss's forward axis")
        .Field("zombieHitForce", &Manager::zombieHitForce,
               "impulse (mass x velocity, world axes) the kick gives the boss's pelvis")
        .Field("confetti", &Manager::confetti,
               "inactive celebration, activated 1.2 s after the knocked-away boss comes to rest");
}

}  // namespace game
