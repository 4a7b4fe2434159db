/*
 * Makes a course item react to the player and later leave the stage. OnTriggerEnter chooses the
 * reaction by itemType and, for the three character kinds, stores the player's transform in
 * _target; while that is set, Update turns the item toward it at a limited speed. Finish plays the
 * exit by kind and hands the zombie's delayed one to FinishZombie. It does not depend on an
 * earlier trigger and keeps no record of having run, so the caller must see to it that an item is
 * finished once.
 */
#include "game/course/StageItem.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/scene/Instantiate.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "game/course/SwitchBase.h"
#include "game/ragdoll/AnimationToRagdoll.h"
#include "game/runner/RunCharacterAnimationController.h"
#include "game/zombie/FollowerCharacterController.h"

#include <cmath>

namespace game {

using ItemType = StageItem::ItemType;
using Character = RunCharacterAnimationController;

engine::Animator* StageItem::Animator() {
    // A found animator is kept; if there is none, the search is repeated on the next call.
    if (!_animator) {
        _animator = GetComponent<engine::Animator>();
    }
    return _animator.get();
}

void StageItem::SetAnimatorBool(const char* name, bool value) {
    if (engine::Animator* animator = Animator()) {
        animator->SetBool(name, value);
    }
}

void StageItem::Awake() {
    Component::Awake();
    // Changes the authored field itself: 90 becomes a speed between 30 and 150. An authored value
    // below 60 can end up negative, and the clamp in TurnTowardTarget then keeps the item from
    // turning.
    angularSpeed += engine::Random::Range(-60.0f, 60.0f);
}

void StageItem::OnTriggerEnter(engine::Collider* other) {
    Component::OnTriggerEnter(other);
    if (!other->CompareTag("Player")) {
        return;
    }
    switch (itemType) {
        case ItemType::PowerUp:
            SetAnimatorBool(Character::AnimatorParam_IsWaving, true);
            _target = other->transform();
            break;
        case ItemType::PowerUpZombie:
            _target = other->transform();
            break;
        case ItemType::PowerDown:
            SetAnimatorBool(Character::AnimatorParam_IsPunchingLeft, true);
            _target = other->transform();
            break;
        case ItemType::Coin:
            // A coin shows nothing on contact; its movement belongs to Finish.
            break;
        case ItemType::Switch:
            // PushButton ignores a switch that has left Standby, so entering the trigger again
            // does not restart the press.
            if (auto* button = GetComponent<SwitchBase>()) {
                button->PushButton();
            }
            break;
    }
}

void StageItem::Update() {
    Component::Update();
    if (_target) {
        TurnTowardTarget();
    }
}

void StageItem::TurnTowardTarget() {
    engine::Transform* self = transform();
    const engine::Vec3 direction =
        engine::math::NormalizedOrZero(_target->position() - self->position());
    const float angle = engine::math::SignedAngle(self->forward(), direction, s_AxisY);
    // Already facing the target; this also keeps the division below from dividing by zero.
    if (angle == 0.0f) {
        return;
    }
    // The share of the remaining angle that this frame may cover. At 180 degrees per second and a
    // 0.02 s frame the limit is 3.6 degrees: with 90 left, t is 0.04 and the step 3.6; with 2
    // left, 1.8 is clamped to 1 and the step is exactly 2, so the turn does not overshoot.
    const float t =
        engine::math::Clamp01(engine::Time::deltaTime() * angularSpeed / std::abs(angle));
    const float step = angle * t;
    // The step is zero when no time has passed, and the transform is then left untouched.
    if (step != 0.0f) {
        self->Rotate(s_AxisY, step, engine::Space::Self);
    }
}

void StageItem::Finish(DestroyCallback destroyCallback) {
    switch (itemType) {
        case ItemType::PowerUp:
            SetAnimatorBool(Character::AnimatorParam_IsWaving, true);
            engine::Destroy(gameObject());
            break;
        case ItemType::PowerUpZombie:
            FinishZombie(std::move(destroyCallback));
            break;
        case ItemType::PowerDown:
            // The character stays and goes on punching; only the item's behaviour ends.
            SetAnimatorBool(Character::AnimatorParam_IsPunchingLeft, true);
            engine::Destroy(this);
            break;
        case ItemType::Coin: {
            // The object has to outlive this call for the tween to be seen, so it is destroyed on
            // completion. The callback holds a Ref and does nothing if the coin has gone by then.
            engine::Ref<engine::GameObject> coin(gameObject());
            engine::Tween::LocalMoveY(transform(), transform()->position().y + 3.0f, 0.5f)
                .SetEase(engine::Ease::OutExpo)
                .OnComplete([coin] {
                    if (coin) {
                        engine::Destroy(coin.get());
                    }
                });
            break;
        }
        // A switch has no exit and stays on the course.
        case ItemType::Switch:
            break;
    }
}

void StageItem::FinishZombie(DestroyCallback destroyCallback) {
    // Without a target Update stops turning the item, so the body does not rotate while it
    // collapses and waits to be removed.
    _target.Reset();
    if (finishParticle) {
        // The burst is parented to the item, so it lasts no longer than the item's object.
        engine::Instantiate(*finishParticle, transform());
    }
    // Bound to the item's object: destroyed early, it neither collapses nor calls back.
    engine::Ref<StageItem> self(this);
    // Both times count from the start of the sequence, not from each other, which leaves 2.9 s
    // between the collapse and the removal.
    engine::Sequence::Create(gameObject())
        .InsertCallback(0.1f,
                        [self] {
                            if (!self) {
                                return;
                            }
                            // The ragdoll takes precedence; the animator parameter is only the
                            // fallback for an item without one.
                            if (auto* ragdoll = self->GetComponent<AnimationToRagdoll>()) {
                                ragdoll->SetIsRagdoll(true);
                            } else {
                                self->SetAnimatorBool(Character::AnimatorParam_IsDead, true);
                            }
                        })
        .InsertCallback(3.0f, [self, callback = std::move(destroyCallback)] {
            if (!self) {
                return;
            }
            if (callback) {
                // Looked up before the callback runs, while the item still has its components.
                const auto* follower = self->GetComponent<FollowerCharacterController>();
                callback(self.get(), follower ? follower->GeometryIndex() : 0);
            }
            // Checked a second time because the callback receives the item and may have destroyed
            // it.
            if (self) {
                engine::Destroy(self->gameObject());
            }
        });
}

// Returns string literals, so the caller has nothing to free; a value outside the enum gives "?".
// With no default case, a compiler's enum-switch warning can point out a kind added without a
// name.
const char* ToString(ItemType type) {
    switch (type) {
        case ItemType::PowerUp:
            return "PowerUp";
        case ItemType::PowerUpZombie:
            return "PowerUpZombie";
        case ItemType::PowerDown:
            return "PowerDown";
        case ItemType::Coin:
            return "Coin";
        case ItemType::Switch:
            return "Switch";
    }
    return "?";
}

void RegisterStageItem(engine::ComponentRegistry& registry) {
    registry.AddEnum<ItemType>("StageItem.ItemType", {{"PowerUp", ItemType::PowerUp},
                                                      {"PowerUpZombie", ItemType::PowerUpZombie},
                                                      {"PowerDown", ItemType::PowerDown},
                                                      {"Coin", ItemType::Coin},
                                                      {"Switch", ItemType::Switch}});
    // Each When narrows the requirement just before it to the listed kinds; the collider has no
    // When and is required of every kind.
    registry.Add<StageItem>("StageItem")
        .Field("itemType", &StageItem::itemType,
               "what the item is: PowerUp, PowerUpZombie, PowerDown, Coin, Switch")
        .Field("point", &StageItem::point,
               "power gained or lost, or coins (truncated to a whole number)")
        .Field("angularSpeed", &StageItem::angularSpeed,
               "largest turning speed toward its target, degrees per second (each copy adds "
               "-60..60)")
        .Range(0, 100000)
        .Field("finishParticle", &StageItem::finishParticle,
               "template of the burst a zombie item shows when it is finished; may be empty")
        .AsTemplate()
        .Requires<engine::Collider>()
        .Requires<engine::Animator>()
        .When("itemType", {ItemType::PowerUp, ItemType::PowerDown})
        .Requires<engine::Animator, AnimationToRagdoll>()
        .When("itemType", {ItemType::PowerUpZombie})
        .Requires<SwitchBase>()
        .When("itemType", {ItemType::Switch})
        .RequiresTag("StageItem")
        .When("itemType",
              {ItemType::PowerUp, ItemType::PowerUpZombie, ItemType::PowerDown, ItemType::Coin});
}

}  // namespace game
