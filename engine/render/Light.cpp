#include "engine/render/Light.h"

#include "engine/core/Transform.h"
#include "engine/reflect/ComponentRegistry.h"

namespace engine {

Vec3 Light::forward() const {
    return transform()->forward();
}

void RegisterLight(ComponentRegistry& registry) {
    registry.AddEnum<Light::Type>("Light.Type", {{"Spot", Light::Type::Spot},
                                                 {"Directional", Light::Type::Directional},
                                                 {"Point", Light::Type::Point}});
    registry
        .Add<Light>("Light")
        // "type" names the component in stage files.
        .Field("lightType", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range)
        .Field("spotAngle", &Light::spotAngle);
}

}  // namespace engine
