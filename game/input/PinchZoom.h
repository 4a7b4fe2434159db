#pragma once

#include "game/input/TouchScreenHandler.h"

namespace engine {
class ComponentRegistry;
}

namespace game {

// Zooms the camera on its object with two fingers: spreading them narrows the field of view,
// pinching them widens it, by `degreesPerPixel` for each pixel the distance between the fingers
// changed since the previous frame, kept within [minFieldOfView, maxFieldOfView]. The frame a
// finger lands changes nothing. Does nothing on an object without a camera.
class PinchZoom : public TouchScreenHandler {
public:
    float degreesPerPixel = 0.1f;
    float minFieldOfView = 20.0f;
    float maxFieldOfView = 80.0f;

protected:
    void OnTouchStarted(engine::Vec3) override {}
    void OnTouching(engine::Vec3) override {}
    void OnTouchEnded(engine::Vec3) override {}
    void OnSingleTouchUp(engine::Vec3) override {}
    void OnPinching(const engine::Touch& touchZero, const engine::Touch& touchOne) override;
};

// Registers PinchZoom (after TouchScreenHandler).
void RegisterPinchZoom(engine::ComponentRegistry& registry);

}  // namespace game
