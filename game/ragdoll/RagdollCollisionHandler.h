#pragma once

#include "engine/core/Component.h"

namespace engine {
class ComponentRegistry;
}

namespace game {

// Knocks characters over: when a collision of this object's colliders begins with a collider
// tagged "Obstacle", the nearest AnimationToRagdoll on that collider's object or its ancestors
// becomes a ragdoll. This object itself is left as it is.
class RagdollCollisionHandler : public engine::Component {
public:
    void OnCollisionEnter(const engine::Collision& collision) override;
};

void RegisterRagdollCollisionHandler(engine::ComponentRegistry& registry);

}  // namespace game
