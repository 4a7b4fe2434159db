#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace engine {
class Collider;
class ComponentRegistry;
class Rigidbody;
}  // namespace engine

namespace game {

// The zombie player's weapon: while enabled, its collider gives every zombie body it touches
// ("Zombie"-tagged colliders with a rigidbody) the impulse `power`, at every physics step of the
// contact. Its collider may be solid (collision contacts; it then also pushes the bodies) or a
// trigger (it strikes without pushing); a trigger keeps the player's own controller from
// bumping into the weapon it carries. Disabling switches the collider off.
class Weapon : public engine::Component {
public:
    // Mass times velocity, world axes.
    engine::Vec3 power{0.0f};

    bool Disabled() const { return _disabled; }
    // The collider is enabled exactly while the weapon is not disabled (on a change only).
    void SetDisabled(bool disabled);

    void Awake() override;
    void OnCollisionStay(const engine::Collision& collision) override;
    void OnTriggerStay(engine::Collider* other) override;

private:
    // Stay comes at every step of a contact, the first included, so it alone strikes.
    void Strike(engine::Collider* other);

    bool _disabled = false;
    engine::Ref<engine::Collider> _collider;
};

void RegisterWeapon(engine::ComponentRegistry& registry);

}  // namespace game
