#pragma once

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/render/RenderStats.h"

#include <cstddef>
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

// Window depth read back from a camera's depth texture: 0 on the near plane, 1 on the far plane
// and where nothing was drawn (not linear in distance), bottom row first.
struct DepthImage {
    int width = 0;
    int height = 0;
    std::vector<float> depth;
};

// Draws the active scene's visual model with OpenGL 3.3 core (shaders that also build as GLSL
// ES 3.00), in passes:
//   1. opaque surfaces: every enabled MeshRenderer with a MeshFilter mesh and every enabled
//      SkinnedMeshRenderer (its mesh posed by its bones), whose layer the camera draws and whose
//      bounds reach into its frustum, each submesh with the material the renderer gives it;
//      equal mesh, submesh and material make one instanced call;
//   2. the camera's sky where no opaque surface is, in one call (clear flags Skybox only);
//   3. blob shadows of active objects on layers the camera draws, in one call;
//   4. transparent surfaces (an "Alpha Blended" or "AlphaMask" shader, or a main colour alpha
//      below one), from the farthest bounds centre to the nearest, blended without writing
//      depth; neighbours in that order of equal mesh and material share one call;
//   5. the live particles of enabled particle systems on layers the camera draws, as soft round
//      sprites facing the camera, one call per system;
//   6. scene text (TextMesh) in one call, then the frame's Overlay over the whole screen area.
// A camera whose depth-texture mode holds Depth first draws its opaque surfaces into a depth
// texture of its own (see DepthTexturePass); the other modes draw nothing extra.
// Shaders: "Standard" is the main texture (with its tiling and offset) times the main colour,
// lit by the enabled directional lights (at most four) plus `ambientLight`, or unlit for meshes
// without normals; "Unlit/Color" is the colour, "Unlit/Texture" and "Mobile/Particles/Alpha
// Blended" the texture; "Custom/AlphaMaskShader" as its registry comment says. The camera's fog
// fades surfaces, shadows and particles toward its fog colour with distance. Surfaces show
// their front faces only (counter-clockwise seen from the front, as the primitives are wound;
// mirrored objects are handled), so a quad is invisible from behind.
//
// While it lives, Graphics blits run on its GPU (GlBlitter) instead of the CPU.
//
// GPU copies of meshes and textures stay across frames: each is uploaded when first drawn and
// again after it changes (its version moves), and freed once the asset is destroyed. A steady
// scene allocates no memory per frame beyond the pre-render hooks' walk. After a frame blending
// is off and depth test and writes are on.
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

    // The depth texture `camera` drew in its last frame, read back; false, with the reason, when
    // it drew none (its mode did not ask for depth) or the read-back cannot be made.
    bool ReadDepthTexture(const Camera& camera, DepthImage& out, std::string& error);

    // What the last frame drawn cost.
    const RenderStats& stats() const { return stats_; }

    // The GPU copies held now; those of assets destroyed go at the start of the next frame.
    struct CachedAssets {
        std::size_t meshes = 0;
        std::size_t textures = 0;
    };
    CachedAssets cachedAssets() const;

private:
    GlRenderer();

    struct State;
    std::unique_ptr<State> state_;
    RenderStats stats_;
};

// The pipeline state of the current context. GlRenderer::Draw leaves blending off, depth test
// and depth writes on and face culling off, so that other drawing can follow a frame.
struct PipelineState {
    bool blending = false;
    bool depthTest = false;
    bool depthWrites = false;
    bool faceCulling = false;
};
PipelineState CurrentPipelineState();

}  // namespace engine::gl
