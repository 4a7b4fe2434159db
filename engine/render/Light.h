#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Math.h"

namespace engine {

class ComponentRegistry;

// A light source. Directional lights shine along `forward()` everywhere; point and spot lights
// reach `range` units from their position, spot lights within `spotAngle` degrees (full cone).
class Light : public Component {
public:
    enum class Type { Spot, Directional, Point };

    Type type = Type::Directional;
    Color color = Color::White();
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;

    // The unit direction the light shines in: its transform's forward axis.
    Vec3 forward() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderModel;
    // In the RenderModel's list of live lights.
    int modelSlot_ = -1;
};

// Registers Light for stage files; its type reads as "lightType", since "type" names the
// component.
void RegisterLight(ComponentRegistry& registry);

}  // namespace engine
