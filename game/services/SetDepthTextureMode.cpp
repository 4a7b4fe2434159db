/*
 * Hands the chosen depth-texture mode to whichever camera is current when the object is about to
 * be drawn.
 */
#include "game/services/SetDepthTextureMode.h"

#include "engine/reflect/ComponentRegistry.h"

namespace game {

void SetDepthTextureMode::OnWillRenderObject() {
    engine::WillRenderReceiver::OnWillRenderObject();
    // A disabled component stops writing but does not restore the mode a camera had before.
    if (!enabled()) {
        return;
    }
    if (engine::Camera* camera = engine::Camera::current()) {
        camera->depthTextureMode = mode;
    }
}

void RegisterSetDepthTextureMode(engine::ComponentRegistry& registry) {
    registry.Add<SetDepthTextureMode>("SetDepthTextureMode")
        .Flags("mode", &SetDepthTextureMode::mode,
               "depth-texture mode given to every camera that draws this object");
}

}  // namespace game
