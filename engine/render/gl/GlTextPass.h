#pragma once

#include "engine/math/Math.h"
#include "engine/math/Rect.h"
#include "engine/render/RenderStats.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Camera;
class Font;
class Overlay;
class TextMesh;
}  // namespace engine

namespace engine::gl {

// Draws the scene's TextMeshes and the 2D overlay as alpha-blended quads over the font's atlas,
// one draw call per pass. Buffers are kept and grown across frames, so a steady frame allocates
// nothing. Shaders keep to what GLSL ES 3.00 offers.
class GlTextPass {
public:
    // Uploads the font's atlas once. Needs the context current and `font` alive for the pass's
    // lifetime. None, with the reason in `error`, when the shaders do not build.
    static std::unique_ptr<GlTextPass> Create(const Font& font, std::string& error);
    ~GlTextPass();
    GlTextPass(const GlTextPass&) = delete;
    GlTextPass& operator=(const GlTextPass&) = delete;

    // Those of `texts` (enabled, on active objects whose layer `camera` draws) whose bounds reach
    // into the camera's frustum, farthest first, into the current viewport: in its colour times
    // its material's main colour (when it has a material), depth-tested, not writing depth, from
    // both sides.
    void DrawWorld(const std::vector<const TextMesh*>& texts, const Camera& camera,
                   const Mat4& viewProjection, RenderStats& stats);

    // The overlay's rectangles and labels in the order they were added, over everything: Screen
    // pixels map onto `screenArea` of the bound framebuffer and nothing is drawn outside it.
    void DrawOverlay(const Overlay& overlay, const Rect& screenArea, RenderStats& stats);

private:
    struct State;

    explicit GlTextPass(const Font& font);

    const Font& font_;
    std::unique_ptr<State> state_;
};

}  // namespace engine::gl
