#pragma once

#include "engine/core/Object.h"
#include "game/runner/RunCharacterController.h"
#include "game/zombie/SEPlayer.h"

#include <optional>
#include <vector>

namespace engine {
class AudioSource;
class CapsuleCollider;
class ComponentRegistry;
class Transform;
}  // namespace engine

namespace game {

class StageItem;
class Weapon;
class ZombieFollowerGenerator;

// The player's runner in the zombie stage: the runner, walking only while a finger is down
// (until the finish line), swinging its weapon while a zombie item is within the attack range
// (the capsule trigger on its object: its radius about its centre at foot level), shoving zombie
// bodies out of its path, turning every zombie it collects into a follower with the same body
// 3 s later (the crowd, a ZombieFollowerGenerator on the same object), losing followers with
// power, announcing its defeat, and past the finish walking to the boss and kicking it.
class ZombiePlayerController : public RunCharacterController {
public:
    static constexpr const char* AnimatorParam_IsSwinging = "isSwinging";
    static constexpr const char* AnimatorParam_IsKicking = "isKicking";

    // The sound of a zombie struck down and of the kick; may be empty.
    engine::Ref<engine::AudioSource> defeatZombieSE;
    // Where the body lies after defeat; followers gather there.
    engine::Ref<engine::Transform> deadTransform;
    // The weapon held; it or a descendant carries the Weapon.
    engine::Ref<engine::Transform> weapon;
    // The bone the weapon moves into at the kick.
    engine::Ref<engine::Transform> leftHand;

    bool IsAttacking() const { return _isAttacking; }
    // The zombie items known to be within the attack range, in the order they came.
    const std::vector<engine::Ref<StageItem>>& ZombiesInAttackRange() const {
        return _zombiesInAttackRange;
    }

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerStay(engine::Collider* other) override;
    void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override;

protected:
    float GetExtraWalkMultiplier() const override { return 2.0f; }
    void OnPowerUp(float deltaPower) override;
    void OnPowerDown(float deltaPower) override;
    void OnStageItemDestroy(StageItem* stageItem, int data) override;
    void OnDefeated() override;
    void OnFinished() override;
    void OnArriveAtDestination(int restOfDestinations) override;

    // The swing on or off (on a change only): "isSwinging", the weapon, and no step height while
    // swinging.
    void SetIsAttacking(bool attacking);
    // True only when `zombie` has just come into the range (it is then listed); one that has left
    // it is taken off the list.
    bool CheckZombieExistInAttackRange(StageItem* zombie);

private:
    void AttackIfZombieInRange(engine::Collider* other);
    void Kick();
    bool IsSwinging() const;
    void SetAnimatorBool(const char* name, bool value);

    bool _isAttacking = false;
    bool _attackPointReached = false;
    engine::Ref<ZombieFollowerGenerator> _followerGenerator;
    std::vector<engine::Ref<StageItem>> _zombiesInAttackRange;
    engine::Ref<engine::CapsuleCollider> _attackRangeTrigger;
    engine::Ref<Weapon> _weapon;
    float _initialStepOffset = 0.0f;
    std::optional<SEPlayer> _defeatZombieSEPlayer;
};

// Registers the component (under RunCharacterController; needs a ZombieFollowerGenerator and a
// CapsuleCollider for the attack range).
void RegisterZombiePlayerController(engine::ComponentRegistry& registry);

}  // namespace game
