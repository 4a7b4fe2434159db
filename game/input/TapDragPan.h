#pragma once

#include "game/input/TouchScreenHandler.h"

namespace engine {
class ComponentRegistry;
}

namespace game {

// Pans its object (a camera's, typically) with a tap-then-drag: tap, then press again within
// TouchAndDragStandbyDuration_ and drag; the object slides along its own right and up axes
// against the pointer, `unitsPerPixel` for each pixel, so the scene follows the finger. The drag
// counts from where the tap lifted. A second press that lands on a collider (which takes the
// pointer hooks: a dragged box) pans nothing.
class TapDragPan : public TouchScreenHandler {
public:
    float unitsPerPixel = 0.01f;

    void Awake() override;

protected:
    void OnTouchStarted(engine::Vec3) override {}
    void OnTouching(engine::Vec3) override {}
    void OnTouchEnded(engine::Vec3) override {}
    void OnSingleTouchUp(engine::Vec3) override {}
    void OnTouchAndDragging(engine::Vec3 mousePosition, engine::Vec3 lastMousePosition) override;
};

// Registers TapDragPan (after TouchScreenHandler).
void RegisterTapDragPan(engine::ComponentRegistry& registry);

}  // namespace game
