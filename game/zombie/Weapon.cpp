/*
 * Turns physics contacts into impulses on zombies. Solid and trigger contacts arrive through
 * separate callbacks and both end in Strike(), which holds all the conditions for a hit.
 */
#include "game/zombie/Weapon.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/ComponentRegistry.h"

namespace game {

void Weapon::SetDisabled(bool disabled) {
    if (disabled == _disabled) {
        return;
    }
    _disabled = disabled;
    // Awake() fetches the collider, so before that a call only records the flag. Strike() tests
    // the flag as well.
    if (_collider) {
        _collider->SetEnabled(!disabled);
    }
}

void Weapon::Awake() {
    engine::Component::Awake();
    _collider = GetComponent<engine::Collider>();
}

void Weapon::OnCollisionStay(const engine::Collision& collision) {
    engine::Component::OnCollisionStay(collision);
    Strike(collision.collider);
}

void Weapon::OnTriggerStay(engine::Collider* other) {
    engine::Component::OnTriggerStay(other);
    Strike(other);
}

void Weapon::Strike(engine::Collider* other) {
    if (_disabled || !other || !other->CompareTag("Zombie")) {
        return;
    }
    if (engine::Rigidbody* body = other->attachedRigidbody()) {
        // Applied once per call, so the push adds up with contact time: a power of 4 on a body of
        // mass 2 adds 2 units per second at each step.
        body->AddForce(power, engine::ForceMode::Impulse);
    }
}

void RegisterWeapon(engine::ComponentRegistry& registry) {
    registry.Add<Weapon>("Weapon")
        .Field("power", &Weapon::power,
               "impulse (mass times velocity, world axes) given to a touched zombie body each step")
        .Range(-1e6, 1e6)
        .Requires<engine::Collider>();
}

}  // namespace game
