/*
 * Funnels four kinds of contact event into one check that defeats the runner. The handlers pass
 * their collider on unchecked, so Touch is where null and the tag are tested.
 */
#include "game/runner/DefeatOnKiller.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/reflect/ComponentRegistry.h"
#include "game/runner/RunCharacterController.h"

namespace game {

void DefeatOnKiller::OnTriggerEnter(engine::Collider* other) {
    engine::Component::OnTriggerEnter(other);
    Touch(other);
}

// A crusher that turns deadly while the runner already stands in its trigger.
void DefeatOnKiller::OnTriggerStay(engine::Collider* other) {
    engine::Component::OnTriggerStay(other);
    Touch(other);
}

void DefeatOnKiller::OnCollisionEnter(const engine::Collision& collision) {
    engine::Component::OnCollisionEnter(collision);
    Touch(collision.collider);
}

void DefeatOnKiller::OnControllerColliderHit(const engine::ControllerColliderHit& hit) {
    engine::Component::OnControllerColliderHit(hit);
    Touch(hit.collider);
}

// Stay events and controller hits can repeat for one contact, so the state check keeps a runner
// that is already Dead from being defeated again. The tag is compared first, which spares ordinary
// contacts the component lookup.
void DefeatOnKiller::Touch(const engine::Collider* other) {
    if (!other || !other->CompareTag("Killer")) {
        return;
    }
    auto* runner = GetComponent<RunCharacterController>();
    if (runner && runner->CurrentState() != RunCharacterController::State::Dead) {
        runner->Defeated();
    }
}

void RegisterDefeatOnKiller(engine::ComponentRegistry& registry) {
    registry.Add<DefeatOnKiller>("DefeatOnKiller").Requires<RunCharacterController>();
}

}  // namespace game
