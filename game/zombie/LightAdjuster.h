#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class ComponentRegistry;
class Light;
}  // namespace engine

namespace game {

// Keeps the light beside it bright where the main light does not reach: every frame its
// intensity becomes (1 - cos of the angle between the two lights' directions) × baseIntensity / 2,
// so 0 when both shine the same way and baseIntensity when they shine against each other. Two
// axis reads and one write per frame, no allocation. Without either light it does nothing.
class LightAdjuster : public engine::Component {
public:
    engine::Ref<engine::Light> mainLight;
    float baseIntensity = 1.0f;

    void Awake() override;
    void Update() override;

private:
    engine::Ref<engine::Light> _light;
};

// Registers LightAdjuster ("mainLight", "baseIntensity"; needs a Light).
void RegisterLightAdjuster(engine::ComponentRegistry& registry);

}  // namespace game
