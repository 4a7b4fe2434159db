/*
 * Reacts to the start of a collision by switching the other party, not this object, to its ragdoll
 * state.
 */
#include "game/ragdoll/RagdollCollisionHandler.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/reflect/ComponentRegistry.h"
#include "game/ragdoll/AnimationToRagdoll.h"

namespace game {

void RagdollCollisionHandler::OnCollisionEnter(const engine::Collision& collision) {
    engine::Component::OnCollisionEnter(collision);
    const engine::Collider* other = collision.collider;
    if (!other || !other->CompareTag("Obstacle")) {
        return;
    }
    // The search climbs from the collider because it may sit on a child of the character. Tagged
    // colliders with no such ancestor are ignored.
    if (auto* ragdoll = other->GetComponentInParent<AnimationToRagdoll>()) {
        ragdoll->SetIsRagdoll(true);
    }
}

void RegisterRagdollCollisionHandler(engine::ComponentRegistry& registry) {
    registry.Add<RagdollCollisionHandler>("RagdollCollisionHandler");
}

}  // namespace game
