/*
 * Steers a walking ragdoll toward a target and can make it collapse. Awake caches the walker found
 * on the same object, and Update then works through it each frame. The chosen turn is only stored
 * in the walker, whose own physics step applies it.
 */
#include "game/ragdoll/RagdollAutopilot.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/ComponentRegistry.h"
#include "game/ragdoll/RagdollWalker.h"

namespace game {

using engine::Vec3;
using TurnDirection = RagdollWalker::TurnDirection;

void RagdollAutopilot::Awake() {
    engine::Component::Awake();
    _ragdollWalker = GetComponent<RagdollWalker>();
}

void RagdollAutopilot::Update() {
    engine::Component::Update();
    if (!_ragdollWalker || !_ragdollWalker->IsAutoWalking()) {
        return;
    }
    FollowTarget();
    if (engine::Input::GetKey(engine::KeyCode::B) && _ragdollWalker->enabled()) {
        Collapse();
    }
}

// Only the sign of the sideways part of the direction matters. With the pelvis at the origin and
// its right along +x, a target at (3, 5, 4) flattens to (3, 0, 4), giving side 0.6 and a right
// turn.
void RagdollAutopilot::FollowTarget() {
    engine::Rigidbody* pelvis = _ragdollWalker->pelvis.get();
    if (!target || !pelvis) {
        return;
    }
    Vec3 toTarget = target->position() - pelvis->position();
    toTarget.y = 0.0f;
    const Vec3 right = pelvis->rotation() * _ragdollWalker->pelvisRight;
    const float side = glm::dot(engine::math::NormalizedOrZero(toTarget), right);
    _ragdollWalker->SetTurn(side > 0.0f   ? TurnDirection::Right
                            : side < 0.0f ? TurnDirection::Left
                                          : TurnDirection::None);
}

void RagdollAutopilot::Collapse() {
    _ragdollWalker->SetTurn(TurnDirection::None);
    _ragdollWalker->SetIsAutoWalking(false);
    // The stepping routine freezes the pelvis's Y position, so the bodies are freed before the
    // upward impulse. With auto-walking already off, Update returns early next frame and holding B
    // does not repeat the impulse.
    _ragdollWalker->FreeAllRigidbodies();
    if (engine::Rigidbody* pelvis = _ragdollWalker->pelvis.get()) {
        pelvis->AddForce({0.0f, kCollapseImpulse, 0.0f}, engine::ForceMode::Impulse);
    }
    _ragdollWalker->SetEnabled(false);
}

void RegisterRagdollAutopilot(engine::ComponentRegistry& registry) {
    registry.Add<RagdollAutopilot>("RagdollAutopilot")
        .Field("target", &RagdollAutopilot::target, "where the walker on this object is steered")
        .Requires<RagdollWalker>();
}

}  // namespace game
