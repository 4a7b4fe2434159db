#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"

#include <vector>

namespace engine {
class ComponentRegistry;
class Light;
class Material;
}  // namespace engine

namespace game {

// Cycles the main colour of its object's own material instance (and of targetLight, when set)
// through `colors` without end: every deltaTime seconds a fade to the next colour starts, from
// whatever colour is shown, over deltaTime with the exponential ease-in; colour 0 at deltaTime,
// colour n - 1 at n × deltaTime, colour 0 again at (n + 1) × deltaTime. Each StartSequence()
// starts a further, independent cycle; cycles stop with the component.
class MaterialColorChanger : public engine::Component {
public:
    std::vector<engine::Color> colors;
    float deltaTime = 1.0f;
    bool playOnAwake = false;
    engine::Ref<engine::Light> targetLight;

    // Nothing without colours.
    void StartSequence();

    void Awake() override;

private:
    void FadeTo(const engine::Color& color);

    engine::Ref<engine::Material> _material;
};

// Registers MaterialColorChanger ("colors", "deltaTime", "playOnAwake", "targetLight"; needs a
// renderer).
void RegisterMaterialColorChanger(engine::ComponentRegistry& registry);

}  // namespace game
