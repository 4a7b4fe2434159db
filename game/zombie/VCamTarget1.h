#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace engine {
class ComponentRegistry;
}

namespace game {

class MaterialColorChanger;

// Sits on the object a virtual camera follows. At start-up it carries the object to
// `destination` (world) over `duration` seconds with the back-in ease, so the camera first backs
// off and then accelerates into place, and 33 s after start-up it starts the ground's colour
// cycle, whatever the duration. With debugMoving the object also drifts along its local z.
class VCamTarget1 : public engine::Component {
public:
    static constexpr float GroundColorDelay = 33.0f;

    engine::Vec3 destination{0.0f};
    float duration = 1.0f;
    engine::Ref<MaterialColorChanger> groundColorChanger;
    bool debugMoving = false;
    float debugMovingSpeed = 0.0f;

    void Start() override;
    void Update() override;
};

// Registers VCamTarget1 ("destination", "duration", "groundColorChanger", "debugMoving",
// "debugMovingSpeed").
void RegisterVCamTarget1(engine::ComponentRegistry& registry);

}  // namespace game
