#pragma once

#include "engine/render/Camera.h"
#include "engine/render/WillRenderReceiver.h"

namespace engine {
class ComponentRegistry;
}

namespace game {

// Placed on a rendered object: every camera about to draw the object is given `mode` as its
// depth-texture mode, so that the cameras which see the object also draw the depth its
// materials sample. The mode replaces the camera's own (flags set elsewhere are cleared) and
// stays after the object leaves the view.
class SetDepthTextureMode : public engine::WillRenderReceiver {
public:
    engine::DepthTextureMode mode = engine::DepthTextureMode::Depth;

    void OnWillRenderObject() override;
};

// Registers SetDepthTextureMode; "mode" reads as an array of flag names.
void RegisterSetDepthTextureMode(engine::ComponentRegistry& registry);

}  // namespace game
