/*
 * Sets the intensity of the light on the same object each frame by how far its direction turns
 * away from the main light's.
 */
#include "game/zombie/LightAdjuster.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/render/Light.h"

#include <glm/geometric.hpp>

namespace game {

void LightAdjuster::Awake() {
    engine::Component::Awake();
    _light = GetComponent<engine::Light>();
}

void LightAdjuster::Update() {
    engine::Component::Update();
    engine::Light* main = mainLight.get();
    engine::Light* own = _light.get();
    // If either light is missing, the intensity keeps its last value.
    if (!main || !own) {
        return;
    }
    // The dot product is the cosine for unit axes. With baseIntensity 2, lights at right angles
    // give (1 - 0) * 2 * 0.5 = 1, and at 120 degrees 1.5 * 2 * 0.5 = 1.5.
    own->intensity = (1.0f - glm::dot(main->forward(), own->forward())) * baseIntensity * 0.5f;
}

void RegisterLightAdjuster(engine::ComponentRegistry& registry) {
    registry.Add<LightAdjuster>("LightAdjuster")
        .Field("mainLight", &LightAdjuster::mainLight,
               "the light whose direction this one makes up for")
        .Required()
        .Field("baseIntensity", &LightAdjuster::baseIntensity,
               "intensity when the two lights shine against each other")
        .Range(0, 100)
        .Requires<engine::Light>();
}

}  // namespace game
