#pragma once

#include "engine/core/Component.h"

namespace engine {
class ComponentRegistry;
}

namespace game {

// Makes a closing crusher deadly to the runner on its object: the first touch of a collider
// tagged "Killer" (a trigger the runner enters, a solid it walks into or a body that hits it)
// calls the runner's Defeated(). Crushers carry the tag only while they close, so a closed or
// reopening crusher only blocks the way. Without a RunCharacterController beside it nothing
// happens. Costs a tag comparison per contact.
class DefeatOnKiller : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerStay(engine::Collider* other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override;

private:
    void Touch(const engine::Collider* other);
};

void RegisterDefeatOnKiller(engine::ComponentRegistry& registry);

}  // namespace game
