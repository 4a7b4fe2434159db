/*
 * Adds attacking and dying to a follower. Update() watches the distance to the follow target and
 * starts Attack(), which schedules the player's defeat and the bite, then points the zombie at the
 * body so that later updates measure the distance to that instead. A killer contact takes a
 * separate path that leaves a burst, tells the listeners and destroys the object.
 */
#include "game/zombie/ZombieFollowerCharacterController.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/scene/Instantiate.h"
#include "engine/tween/Sequence.h"
#include "game/core/EventManager.h"
#include "game/core/EventNames.h"
#include "game/services/ParticleSystemDestroyer.h"
#include "game/zombie/ZombiePlayerController.h"

namespace game {

using engine::Vec3;
using State = RunCharacterAnimationController::State;

void ZombieFollowerCharacterController::Update() {
    FollowerCharacterController::Update();
    // Destruction waits for the end of the frame, so a dead zombie may still be updated and must
    // not start an attack.
    if (_isDead || !followTarget) {
        return;
    }
    const State state = CurrentState();
    const float distance = glm::distance(followTarget->position(), transform()->position());
    if (state == State::Walking || state == State::Running) {
        if (distance > _maxAtackDistance) {
            return;
        }
        auto* player = followTarget->GetComponent<ZombiePlayerController>();
        // A disabled player is not in the run yet (the start prompt holds it): nothing to catch.
        if (!player || !player->enabled() || player->CurrentState() == State::Finish ||
            player->CurrentState() == State::StageBonusEnd) {
            return;
        }
        // Attack() replaces followTarget, so from the next update the distance is that to the
        // body. The branch below then starts the bite on arrival, ahead of the timed one.
        Attack(player);
    } else if (state == State::PunchingRight && distance <= BiteDistance) {
        SetCurrentState(State::Biting);
    }
}

// The state changes first: once it is PunchingRight, the Walking or Running test in Update() fails
// and the punch is not started twice.
void ZombieFollowerCharacterController::Attack(ZombiePlayerController* player) {
    SetCurrentState(State::PunchingRight);
    // Owned by neither side: each step checks that its own character is still there.
    engine::Ref<ZombiePlayerController> victim(player);
    engine::Ref<ZombieFollowerCharacterController> self(this);
    engine::Sequence::Create()
        .InsertCallback(PunchToDefeatSeconds,
                        [victim] {
                            if (victim) {
                                victim->Defeated();
                            }
                        })
        .InsertCallback(PunchToBiteSeconds, [self] {
            // Update() may already have begun the bite on arrival; this check keeps it from being
            // set a second time.
            if (self && self->CurrentState() != State::Biting) {
                self->SetCurrentState(State::Biting);
            }
        });
    followTarget = player->deadTransform;
    const Vec3 slot = followTargetOffset;
    // Draws the crowd in around the body: a slot of (0.5, 0, -2) becomes (0.1, 0, -0.2).
    followTargetOffset = {slot.x / 5.0f, 0.0f, slot.z / 10.0f};
}

// The burst is made while the zombie's transform is still in place. The event runs its listeners
// before returning, and they see IsDead() still false. The flag then stops any later killer
// contact from repeating all this.
void ZombieFollowerCharacterController::OnTriggerWithKiller(engine::Collider* killer) {
    FollowerCharacterController::OnTriggerWithKiller(killer);
    if (_isDead) {
        return;
    }
    LeaveDeathBurst();
    // Sent as engine::Object* because listeners subscribe with that parameter type; they cast it
    // back to the follower type they need.
    EventManager::Instance()->TriggerEvent<engine::Object*>(EventNames::OnZombieDies, this);
    engine::Destroy(gameObject());
    _isDead = true;
}

void ZombieFollowerCharacterController::LeaveDeathBurst() {
    if (!deathParticle) {
        return;
    }
    engine::GameObject* burst = engine::Instantiate(*deathParticle, transform());
    if (!burst) {
        return;
    }
    // Placed as the template sits on the zombie, then handed to the zombie's parent so that it
    // outlives the zombie.
    burst->transform()->SetParent(transform()->parent(), true);
    burst->AddComponent<ParticleSystemDestroyer>();
}

void RegisterZombieFollowerCharacterController(engine::ComponentRegistry& registry) {
    using Zombie = ZombieFollowerCharacterController;
    registry.Add<Zombie, FollowerCharacterController>("ZombieFollowerCharacterController")
        .Field("deathParticle", &Zombie::deathParticle,
               "template of the burst left where the zombie dies on a \"Killer\"; it removes "
               "itself after 8 to 10 s and its particles' lifetime")
        .AsTemplate();
}

}  // namespace game
