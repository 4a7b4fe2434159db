#pragma once

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"
#include "game/zombie/RunSceneManagerBase.h"

namespace engine {
class ComponentRegistry;
class GameObject;
class Rigidbody;
class Transform;
}  // namespace engine

namespace game {

class FenceTrick;
class ZombiePlayerController;

// Directs the zombie stage's finale. When the runner crosses the finish line it starts closing
// the finish fence, disables virtual camera 0 and sends the scene's zombie player to two points
// before the boss: 1.5 ahead of the kicking spot, then the spot itself (the boss's position plus
// attackZombiePositionOffset, both in the boss's axes, unscaled). When the kick lands
// ("Event_OnHitBossZombie") the boss's animator gets "isDead2", its AnimationToRagdoll goes
// ragdoll, its pelvis takes zombieHitForce as an impulse and camera 1 is disabled; from 0.5 s
// later a routine waits until the pelvis moves at 0.1 units per second or less (or is gone),
// then 1.2 s more, and activates the confetti. Every reference may be missing: that step is
// skipped; without a pelvis there is no push and no confetti. Each hit pushes and waits anew.
class ZombieStageSceneManager : public RunSceneManagerBase {
public:
    static constexpr float LandingCheckDelay_ = 0.5f;
    static constexpr float RestingSpeed_ = 0.1f;
    static constexpr float ConfettiDelay_ = 1.2f;
    static constexpr float ApproachDistance_ = 1.5f;

    engine::Ref<FenceTrick> finishFenceTrick;
    engine::Ref<engine::Transform> bossZombie;
    engine::Vec3 attackZombiePositionOffset{0.0f};
    engine::Vec3 zombieHitForce{0.0f};
    engine::Ref<engine::GameObject> confetti;

    // The boss's pelvis once the kick has knocked it away; none before.
    engine::Rigidbody* BossZombiePelvis() const { return _bossZombiePelvis.get(); }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    void OnFinished() override;

private:
    void OnHitBossZombie();
    engine::Routine CheckBossZombieLanding(float delay);

    engine::Ref<ZombiePlayerController> _player;
    engine::Ref<engine::Rigidbody> _bossZombiePelvis;
};

void RegisterZombieStageSceneManager(engine::ComponentRegistry& registry);

}  // namespace game
