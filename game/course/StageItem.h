#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <functional>

namespace engine {
class Animator;
class Collider;
class ComponentRegistry;
class GameObject;
class Transform;
}  // namespace engine

namespace game {

// Something on the course that the runner collects or sets off: a character that raises or
// lowers its power, a zombie of the zombie stage, a coin or a floor switch. When the player comes
// into its trigger it reacts by kind (waves, punches, takes the player as the target it turns
// toward, presses the switch on its object); once the runner has collected it (the runner applies
// the counters), Finish plays its exit by kind and removes it. Costs one angle per frame while it
// has a target; nothing otherwise.
class StageItem : public engine::Component {
public:
    enum class ItemType : std::int32_t {
        PowerUp = 0,
        PowerUpZombie = 1,
        PowerDown = 2,
        Coin = 3,
        Switch = 4,
    };
    // Receives the item and its body index; see Finish.
    using DestroyCallback = std::function<void(StageItem*, int)>;

    static constexpr engine::Vec3 s_AxisY{0.0f, 1.0f, 0.0f};

    ItemType itemType = ItemType::PowerUp;
    // Power gained or lost, or coins (truncated by the runner); read by the runner only.
    float point = 0.0f;
    // Largest turning speed toward the target, degrees per second; a random amount in -60..60 is
    // added at Awake, so that copies of one template turn a little differently.
    float angularSpeed = 0.0f;
    // Template of the burst a zombie item shows when it is finished; may be empty.
    engine::Ref<engine::GameObject> finishParticle;

    // The animator on the item's own object (looked up once it is live), or none.
    engine::Animator* Animator();
    // Plays the exit by kind and removes the item (PowerDown: only this component). A zombie item
    // collapses into a ragdoll (or plays "isDead") 0.1 s later and, 3.0 s after Finish, calls
    // `destroyCallback` once with itself and its body index (its FollowerCharacterController's
    // GeometryIndex, else 0) before its object is destroyed. No other kind calls it back.
    void Finish(DestroyCallback destroyCallback);

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;

private:
    void TurnTowardTarget();
    void FinishZombie(DestroyCallback destroyCallback);
    void SetAnimatorBool(const char* name, bool value);

    engine::Ref<engine::Animator> _animator;
    engine::Ref<engine::Transform> _target;
};

const char* ToString(StageItem::ItemType type);

// Registers ItemType and the component. The linter warns about an item that would be skipped
// silently: one without a collider, a kind that sets animator parameters without an Animator
// (a zombie with an AnimationToRagdoll instead does), a Switch without a SwitchBase, and a kind
// the runner collects on an object not tagged "StageItem".
void RegisterStageItem(engine::ComponentRegistry& registry);

}  // namespace game
