#pragma once

#include "engine/core/Object.h"
#include "game/zombie/FollowerCharacterController.h"

namespace engine {
class Collider;
class ComponentRegistry;
class GameObject;
}  // namespace engine

namespace game {

class ZombiePlayerController;

// The zombie stage's follower. Walking or running within reach of a zombie player it follows, it
// punches: the player is defeated 0.7 s later, and the zombie heads for the body (the player's
// deadTransform, at a fifth of its slot across and a tenth of it along) and bites once there, or
// 2 s after the punch at the latest. A "Killer" contact ends it: a death burst left behind that
// removes itself, "Event_OnZombieDies" (the crowd closes the gap before the call returns), and its
// object destroyed at the end of the frame. It dies once, however many killers it touches.
class ZombieFollowerCharacterController : public FollowerCharacterController {
public:
    // Distance to the target (units) at or below which a walking or running zombie attacks.
    static constexpr float _maxAtackDistance = 2.9f;
    static constexpr float PunchToDefeatSeconds = 0.7f;
    static constexpr float PunchToBiteSeconds = 2.0f;
    static constexpr float BiteDistance = 0.8f;

    // Template of the burst left where the zombie dies; may be empty.
    engine::Ref<engine::GameObject> deathParticle;

    bool IsDead() const { return _isDead; }

    void Update() override;

protected:
    float GetExtraWalkMultiplier() const override { return 2.0f; }
    void OnTriggerWithKiller(engine::Collider* killer) override;

private:
    void Attack(ZombiePlayerController* player);
    void LeaveDeathBurst();

    bool _isDead = false;
};

// Registers the component (under FollowerCharacterController).
void RegisterZombieFollowerCharacterController(engine::ComponentRegistry& registry);

}  // namespace game
