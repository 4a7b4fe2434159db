/*
 * Slides the object against the pointer during the tap-then-drag gesture that TouchScreenHandler
 * recognizes and reports.
 */
#include "game/input/TapDragPan.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/ui/PointerEvents.h"

namespace game {

void TapDragPan::Awake() {
    TouchScreenHandler::Awake();
    // The base leaves this gesture off by default, and OnTouchAndDragging would not be called
    // without it.
    SetUseTouchAndDrag(true);
}

void TapDragPan::OnTouchAndDragging(engine::Vec3 mousePosition, engine::Vec3 lastMousePosition) {
    TouchScreenHandler::OnTouchAndDragging(mousePosition, lastMousePosition);
    // The base still advances its last position after this return, so the skipped movement is not
    // made up later in a jump.
    if (engine::Runtime::Current().Module<engine::PointerEvents>().pressed()) {
        return;
    }
    const engine::Vec3 moved = mousePosition - lastMousePosition;
    engine::Transform* t = transform();
    t->SetPosition(t->position() - (t->right() * moved.x + t->up() * moved.y) * unitsPerPixel);
}

void RegisterTapDragPan(engine::ComponentRegistry& registry) {
    registry.Add<TapDragPan, TouchScreenHandler>("TapDragPan")
        .Field("unitsPerPixel", &TapDragPan::unitsPerPixel,
               "how far the object slides for each pixel of a tap-then-drag")
        .Range(-100, 100);
}

}  // namespace game
