/*
 * Turns the two-finger notification of TouchScreenHandler into a change of the camera's field of
 * view. Each call compares the fingers' present distance with their previous one, so no state is
 * kept here between frames.
 */
#include "game/input/PinchZoom.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/render/Camera.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace game {
namespace {

// Subtracting its delta puts each finger back where it was before its latest movement.
float PreviousDistance(const engine::Touch& a, const engine::Touch& b) {
    return glm::distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
}

}  // namespace

void PinchZoom::OnPinching(const engine::Touch& touchZero, const engine::Touch& touchOne) {
    TouchScreenHandler::OnPinching(touchZero, touchOne);
    auto* camera = GetComponent<engine::Camera>();
    if (!camera) {
        return;
    }
    const float spread = glm::distance(touchZero.position, touchOne.position) -
                         PreviousDistance(touchZero, touchOne);
    // The limits may be set in either order; std::clamp needs the lower one first.
    const float low = std::min(minFieldOfView, maxFieldOfView);
    const float high = std::max(minFieldOfView, maxFieldOfView);
    // Fingers going from 100 to 150 pixels apart give a spread of 50, which at 0.1 degrees per
    // pixel narrows 60 degrees to 55. A field of view that starts outside the limits is brought
    // inside them by the first pinch.
    camera->fieldOfView = std::clamp(camera->fieldOfView - spread * degreesPerPixel, low, high);
}

void RegisterPinchZoom(engine::ComponentRegistry& registry) {
    registry.Add<PinchZoom, TouchScreenHandler>("PinchZoom")
        .Field("degreesPerPixel", &PinchZoom::degreesPerPixel,
               "field-of-view change for each pixel the fingers move apart or together")
        .Range(-100, 100)
        // A view of 0 or 180 degrees has no projection.
        .Field("minFieldOfView", &PinchZoom::minFieldOfView,
               "narrowest field of view a pinch reaches, degrees")
        .Range(1, 179)
        .Field("maxFieldOfView", &PinchZoom::maxFieldOfView,
               "widest field of view a pinch reaches, degrees")
        .Range(1, 179)
        .Requires<engine::Camera>();
}

}  // namespace game
