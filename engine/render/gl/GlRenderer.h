#pragma once

#include "engine/math/Color.h"
#include "engine/render/Rect.h"
#include "engine/render/RenderStats.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Camera;
}

namespace engine::gl {

class GlContext;

// An RGBA8 image read back from the GPU, bottom row first (as png::Encode takes it).
struct FrameImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Draws the active scene's visual model into an offscreen framebuffer: every enabled
// MeshRenderer with a MeshFilter mesh, one draw per submesh with the material the renderer gives
// it (main colour times main texture with its tiling and offset), Lambert-lit by the enabled
// directional lights plus `ambientLight`, depth-tested, cleared to the camera's background.
// Meshes without normals draw unlit. Shaders keep to what GLSL ES 3.00 offers.
class GlRenderer {
public:
    // Needs the context current for the renderer's whole lifetime.
    static std::unique_ptr<GlRenderer> Create(GlContext& context, std::string& error);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    Color ambientLight{0.25f, 0.25f, 0.25f, 1.0f};

    // One frame of `camera` into a Screen::width() × Screen::height() image (the camera drawing
    // into its pixel rect), read back. Fails with the reason when the framebuffer cannot be made.
    bool Render(Camera& camera, FrameImage& out, std::string& error);

    // One frame of `camera` into the framebuffer bound now (a window's): the screen maps onto
    // `screenArea`, in the framebuffer's pixels (a window that keeps the stage's aspect ratio
    // letterboxes), and the camera draws into its rect of that area. Only the area is cleared.
    void Draw(Camera& camera, const Rect& screenArea);

    // What the last frame drawn cost.
    const RenderStats& stats() const { return stats_; }

private:
    GlRenderer() = default;

    struct State;
    std::unique_ptr<State> state_;
    RenderStats stats_;
};

}  // namespace engine::gl
