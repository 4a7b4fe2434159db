#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class ComponentRegistry;
class Transform;
}  // namespace engine

namespace game {

class RagdollWalker;

// Steers the RagdollWalker on its own object toward `target` once per frame, and collapses it
// while the B key is held: the walker stops stepping and is disabled, every bone is freed and the
// pelvis is thrown upward. Does nothing at all unless the walker is auto-walking.
class RagdollAutopilot : public engine::Component {
public:
    // Upward impulse on the pelvis when the walker collapses.
    static constexpr float kCollapseImpulse = 500.0f;

    // The point to walk toward; none: no steering.
    engine::Ref<engine::Transform> target;

    void Awake() override;
    void Update() override;

private:
    void FollowTarget();
    void Collapse();

    engine::Ref<RagdollWalker> _ragdollWalker;
};

void RegisterRagdollAutopilot(engine::ComponentRegistry& registry);

}  // namespace game
