/*
 * Keeps a list of the zombie items within reach and lets it drive the weapon swing. Trigger
 * contacts add to the list and start the swing; LateUpdate tests the listed items again while the
 * swing lasts and ends it when none is left. Items collected become followers through the
 * generator on the same object, and lost power removes followers again. Past the finish the runner
 * walks on by itself: the arrival at the last point but one starts the kick, and the arrival at
 * the last one stops it. The overrides here run the base class's version first.
 */
#include "game/zombie/ZombiePlayerController.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/tween/Sequence.h"
#include "game/core/EventManager.h"
#include "game/core/EventNames.h"
#include "game/course/StageItem.h"
#include "game/zombie/FollowerCharacterController.h"
#include "game/zombie/Weapon.h"
#include "game/zombie/ZombieFollowerGenerator.h"

#include <algorithm>
#include <cmath>

namespace game {

using engine::Vec3;
using State = RunCharacterAnimationController::State;

void ZombiePlayerController::Awake() {
    RunCharacterController::Awake();
    _followerGenerator = GetComponent<ZombieFollowerGenerator>();
    // The crowd needs its target before the first zombie is collected, as CreateFollower makes
    // nothing without one.
    if (_followerGenerator) {
        _followerGenerator->SetFollowTarget(transform());
    }
    _attackRangeTrigger = GetComponent<engine::CapsuleCollider>();
    // Remembered before any swing, because a swing sets the step height to 0 and its end puts this
    // value back.
    if (_characterController) {
        _initialStepOffset = _characterController->stepOffset;
    }
}

void ZombiePlayerController::Start() {
    RunCharacterController::Start();
    if (weapon) {
        _weapon = weapon->gameObject()->GetComponentInChildren<Weapon>();
    }
    // Disabled directly: SetIsAttacking(false) would return at once here, since _isAttacking
    // already starts as false.
    if (_weapon) {
        _weapon->SetDisabled(true);
    }
    if (defeatZombieSE) {
        _defeatZombieSEPlayer.emplace(defeatZombieSE.get());
    }
}

void ZombiePlayerController::Update() {
    RunCharacterController::Update();
    // Hold to run; past the finish the runner walks on by itself, and once it stands at the
    // attack point a finger still held must not send it on past the boss.
    const bool held = engine::Input::GetMouseButton(0);
    if (!autoWalking && held && !_attackPointReached) {
        autoWalking = true;
    } else if (autoWalking && !held && !IsStageBonusPhase()) {
        autoWalking = false;
    }
}

bool ZombiePlayerController::IsSwinging() const {
    // The swing is the animator's; without one, the runner's own record of it.
    return _animator ? _animator->GetBool(AnimatorParam_IsSwinging) : _isAttacking;
}

void ZombiePlayerController::SetAnimatorBool(const char* name, bool value) {
    if (_animator) {
        _animator->SetBool(name, value);
    }
}

void ZombiePlayerController::SetIsAttacking(bool attacking) {
    if (attacking == _isAttacking) {
        return;
    }
    _isAttacking = attacking;
    SetAnimatorBool(AnimatorParam_IsSwinging, attacking);
    if (_weapon) {
        _weapon->SetDisabled(!attacking);
    }
    // A swinging runner does not climb onto the bodies it knocks down.
    if (_characterController) {
        _characterController->stepOffset = attacking ? 0.0f : _initialStepOffset;
    }
}

// Reports the moment of entry, not presence: a zombie already listed, one out of range and one
// just taken off the list all give false. A caller that acts on true therefore acts once per
// entry.
bool ZombiePlayerController::CheckZombieExistInAttackRange(StageItem* zombie) {
    if (!zombie || !_attackRangeTrigger) {
        return false;
    }
    // The height of the capsule's centre is dropped: with a centre of (0, 1, 0.5) the distance is
    // measured from (0, 0, 0.5) in the runner's axes. The zombie's own position counts, not the
    // surface of its collider.
    const Vec3 local = _attackRangeTrigger->center();
    const Vec3 centre = transform()->TransformPoint({local.x, 0.0f, local.z});
    const bool inRange =
        glm::distance(zombie->transform()->position(), centre) <= _attackRangeTrigger->radius();
    const auto listed =
        std::find(_zombiesInAttackRange.begin(), _zombiesInAttackRange.end(), zombie);
    if (inRange && listed == _zombiesInAttackRange.end()) {
        _zombiesInAttackRange.emplace_back(zombie);
        return true;
    }
    if (!inRange && listed != _zombiesInAttackRange.end()) {
        _zombiesInAttackRange.erase(listed);
    }
    return false;
}

void ZombiePlayerController::AttackIfZombieInRange(engine::Collider* other) {
    if (!other || !other->CompareTag("StageItem")) {
        return;
    }
    auto* item = other->GetComponent<StageItem>();
    if (!item || item->itemType != StageItem::ItemType::PowerUpZombie) {
        return;
    }
    // The range test lists the zombie even while the swing is already on.
    if (CheckZombieExistInAttackRange(item) && !IsSwinging()) {
        SetIsAttacking(true);
    }
}

void ZombiePlayerController::OnTriggerEnter(engine::Collider* other) {
    RunCharacterController::OnTriggerEnter(other);
    AttackIfZombieInRange(other);
}

// Entering is not enough: the shapes can touch while the item's position is still outside the
// radius. Such an item is listed by a later stay event, once it has come close enough.
void ZombiePlayerController::OnTriggerStay(engine::Collider* other) {
    RunCharacterController::OnTriggerStay(other);
    AttackIfZombieInRange(other);
}

void ZombiePlayerController::LateUpdate() {
    RunCharacterController::LateUpdate();
    if (!IsSwinging()) {
        return;
    }
    // Runs from the back because both branches can erase the current entry. With three entries,
    // erasing index 1 moves the last one, already tested, down to 1, and the loop goes on with 0.
    // The signed index lets an empty list start at -1 and end at once.
    for (auto i = static_cast<std::ptrdiff_t>(_zombiesInAttackRange.size()) - 1; i >= 0; --i) {
        StageItem* zombie = _zombiesInAttackRange[static_cast<std::size_t>(i)].get();
        if (!zombie) {
            _zombiesInAttackRange.erase(_zombiesInAttackRange.begin() + i);
        } else {
            // Called for its removal of zombies that have left the range; the result is of no use,
            // as a listed zombie gives false either way.
            CheckZombieExistInAttackRange(zombie);
        }
    }
    if (_zombiesInAttackRange.empty()) {
        SetIsAttacking(false);
    }
}

void ZombiePlayerController::OnControllerColliderHit(const engine::ControllerColliderHit& hit) {
    RunCharacterController::OnControllerColliderHit(hit);
    if (!hit.collider || !hit.collider->CompareTag("Zombie")) {
        return;
    }
    if (engine::Rigidbody* body = hit.collider->attachedRigidbody()) {
        // Thrown along the ground, away from the runner, at 1.5 times its speed.
        const float away = speed * -1.5f;
        // The normal points from the body to the runner, hence the negative factor. At speed 6
        // `away` is -9, so a normal of (0, 0, -1) gives a velocity of (0, 0, 9). This replaces the
        // body's former velocity, vertical part included.
        body->SetVelocity({hit.normal.x * away, 0.0f, hit.normal.z * away});
    }
}

void ZombiePlayerController::OnPowerUp(float deltaPower) {
    RunCharacterController::OnPowerUp(deltaPower);
    if (_defeatZombieSEPlayer) {
        _defeatZombieSEPlayer->PlaySEContinuously(0.1f, false, 0.0f, 1.0f);
    }
}

void ZombiePlayerController::OnPowerDown(float deltaPower) {
    RunCharacterController::OnPowerDown(deltaPower);
    // One follower for every 0.02 of power lost, the oldest first.
    const float followers = std::floor(deltaPower * 100.0f * 0.5f);
    // A loss of 0.05 gives 2.5, so two followers go; the remainder is not carried over to the next
    // loss.
    if (_followerGenerator) {
        _followerGenerator->DeleteFollowers(static_cast<int>(followers));
    }
}

void ZombiePlayerController::OnStageItemDestroy(StageItem* stageItem, int data) {
    RunCharacterController::OnStageItemDestroy(stageItem, data);
    if (!stageItem || stageItem->itemType != StageItem::ItemType::PowerUpZombie) {
        return;
    }
    FollowerCharacterController* follower =
        _followerGenerator
            ? _followerGenerator->CreateFollower(stageItem->transform()->position(), speed)
            : nullptr;
    // Both values are set in the frame of creation, before the copy's Start, so they are in place
    // when it begins to move. There is no follower without a generator or a template.
    if (follower) {
        follower->SetBoostSpeed(1.1f);
        follower->SetGeometryIndex(data);
    }
    // Taken off even when no follower was made, so that a collected item cannot keep the swing
    // going.
    std::erase(_zombiesInAttackRange, stageItem);
}

void ZombiePlayerController::OnDefeated() {
    RunCharacterController::OnDefeated();
    // The follower generator listens for this and gathers the followers still on the move at the
    // body.
    EventManager::Instance()->TriggerEvent<engine::Object*>(EventNames::OnPlayerDefeated, this);
}

void ZombiePlayerController::OnFinished() {
    RunCharacterController::OnFinished();
    // From now on releasing the finger no longer stops the runner.
    SetIsStageBonusPhase(true);
    SetCurrentState(State::Running);
    // Switches off the weapon alone; a swing in progress keeps its flag until LateUpdate finds the
    // list empty.
    if (_weapon) {
        _weapon->SetDisabled(true);
    }
}

void ZombiePlayerController::OnArriveAtDestination(int restOfDestinations) {
    RunCharacterController::OnArriveAtDestination(restOfDestinations);
    if (!IsStageBonusPhase()) {
        return;
    }
    // The stage's scene manager sets two destinations. One is left on reaching the approach point,
    // so the kick starts there and the runner covers the rest of the way during it; none is left
    // at the attack point.
    if (restOfDestinations == 1) {
        Kick();
    } else if (restOfDestinations == 0) {
        autoWalking = false;
        _attackPointReached = true;
    }
}

void ZombiePlayerController::Kick() {
    SetCurrentState(State::None);
    speed *= 0.5f;
    SetAnimatorBool(AnimatorParam_IsKicking, true);
    // The callbacks run later, when the runner may be gone; the reference then tests as empty and
    // they do nothing.
    engine::Ref<ZombiePlayerController> self(this);
    engine::Sequence::Create(gameObject())
        .InsertCallback(0.1f,
                        [self] {
                            if (!self) {
                                return;
                            }
                            self->SetAnimatorBool(AnimatorParam_IsKicking, false);
                            if (self->weapon && self->leftHand) {
                                // The parent is changed first, because the position and angles
                                // that follow are relative to the hand.
                                engine::Transform* held = self->weapon.get();
                                held->SetParent(self->leftHand.get(), false);
                                held->SetLocalPosition({-0.005f, -0.018f, 0.049f});
                                held->SetLocalEulerAngles({5.7f, 87.5f, -178.2f});
                            }
                        })
        .InsertCallback(0.72f, [self] {
            if (!self) {
                return;
            }
            if (self->_defeatZombieSEPlayer) {
                self->_defeatZombieSEPlayer->PlaySE(false);
            }
            // The scene manager answers this by knocking the boss away, so the delay sets the
            // moment of impact.
            EventManager::Instance()->TriggerEvent(EventNames::OnHitBossZombie);
        });
}

void RegisterZombiePlayerController(engine::ComponentRegistry& registry) {
    using Player = ZombiePlayerController;
    registry.Add<Player, RunCharacterController>("ZombiePlayerController")
        .Field("defeatZombieSE", &Player::defeatZombieSE,
               "sound of a zombie reached (restarted once a tenth has played) and of the kick")
        .Field("deadTransform", &Player::deadTransform,
               "where the body lies after defeat; the followers gather there")
        .Field("weapon", &Player::weapon,
               "the weapon held; it or a descendant carries the Weapon, disabled at start-up")
        .Required()
        .Field("leftHand", &Player::leftHand, "the bone the weapon moves into at the kick")
        .Requires<ZombieFollowerGenerator>()
        .Requires<engine::CapsuleCollider>();
}

}  // namespace game
