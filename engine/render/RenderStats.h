#pragma once

namespace engine {

// What one rendered frame cost the GPU side: a draw call is one glDraw* call, instanced or not.
struct RenderStats {
    int drawCalls = 0;
    int objects = 0;    // renderers, text blocks and particle systems drawn
    int triangles = 0;  // summed over every instance
};

}  // namespace engine
