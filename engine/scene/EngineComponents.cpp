#include "engine/scene/EngineComponents.h"

#include "engine/anim/Animator.h"
#include "engine/scene/AnimatorControllerAsset.h"

namespace engine {

void RegisterEngineComponents(ComponentRegistry& registry) {
    registry.RegisterModule("engine", [](ComponentRegistry& r) {
        // No fields: stage files place objects with position, rotation and scale.
        r.Add<Transform>("Transform");
        RegisterAnimatorControllerAsset(r);
        RegisterAnimator(r);
    });
}

}  // namespace engine
