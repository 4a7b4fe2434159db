#pragma once

#include "engine/core/Component.h"

namespace engine {

class ComponentRegistry;

// A soft dark disc under an object (a character's feet): flat on the horizontal plane through
// the object's world position, reaching `radius` world units out from it, darkest (`opacity`)
// at its centre and fading to nothing at its rim. The renderer draws every enabled shadow of a
// frame after the opaque geometry and before the transparent one, in one instanced call,
// without writing depth.
class BlobShadow : public Component {
public:
    float radius = 0.4f;
    float opacity = 0.4f;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderModel;
    // In the RenderModel's list of live shadows.
    int modelSlot_ = -1;
};

// Registers BlobShadow ("radius", "opacity") for stage files.
void RegisterBlobShadow(ComponentRegistry& registry);

}  // namespace engine
