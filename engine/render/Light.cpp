/*
 * Keeps enabled lights listed in the current runtime's RenderModel and describes the component's
 * fields to the registry. Enabling adds the light and disabling removes it.
 */
#include "engine/render/Light.h"

#include "engine/core/Transform.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/render/RenderModel.h"

namespace engine {

void Light::OnEnable() {
    Component::OnEnable();
    Runtime::Current().Module<RenderModel>().Add(*this);
}

void Light::OnDisable() {
    Component::OnDisable();
    // Unlike OnEnable, this allows for having no current runtime, in which case there is no list
    // to leave.
    if (Runtime* runtime = Runtime::TryCurrent()) {
        runtime->Module<RenderModel>().Remove(*this);
    }
}

Vec3 Light::forward() const {
    return transform()->forward();
}

void RegisterLight(ComponentRegistry& registry) {
    registry.AddEnum<Light::Type>("Light.Type", {{"Spot", Light::Type::Spot},
                                                 {"Directional", Light::Type::Directional},
                                                 {"Point", Light::Type::Point}});
    // Each Range call follows the Field it belongs to, so the order of this chain matters: 1 to
    // 179 goes with spotAngle.
    registry
        .Add<Light>("Light")
        // "type" names the component in stage files.
        .Field("lightType", &Light::type,
               "Directional lights the scene; Spot and Point are not drawn yet")
        .Field("color", &Light::color, "colour of the light")
        .Field("intensity", &Light::intensity, "brightness; 1 is full")
        .Range(0, 100)
        .Field("range", &Light::range, "reach of a Spot or Point light, units")
        .Range(0, 100000)
        .Field("spotAngle", &Light::spotAngle, "cone angle of a Spot light, degrees")
        .Range(1, 179);
}

}  // namespace engine
