#pragma once

#include "engine/core/Component.h"

namespace engine {
class ComponentRegistry;
}

namespace game {

// Keeps its object on the road under its parent: after every frame's updates it stands straight
// below the parent, on the first "Road" collider a ray finds within `reach` below the parent's
// feet (turning with the parent, as a child does). With no road within reach it stays at the
// parent, so it follows a fall. A chase camera that follows it stays level while the character
// jumps, and a blob shadow on it stays on the ground; both show the jump. Costs one ray per frame.
class GroundAnchor : public engine::Component {
public:
    // How far below the parent's feet the road is looked for, in world units.
    float reach = 10.0f;

    void Awake() override;
    void LateUpdate() override;

private:
    int _roadLayerMask = 0;
};

void RegisterGroundAnchor(engine::ComponentRegistry& registry);

}  // namespace game
