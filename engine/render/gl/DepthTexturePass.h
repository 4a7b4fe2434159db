#pragma once

#include "engine/core/Object.h"
#include "engine/render/RenderStats.h"
#include "engine/render/gl/ShaderProgram.h"

#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Camera;
}

namespace engine::gl {

class SurfacePass;
class TextureCache;
struct DepthImage;

// The depth textures of cameras whose depth-texture mode holds Depth. Before such a camera's
// frame its opaque surfaces are drawn, depth only, into a 24-bit depth texture the size of its
// view: window depth, 0 on the near plane and 1 on the far one (and where nothing was drawn),
// so nearer surfaces read smaller. Transparent surfaces, shadows, particles and text leave it
// alone. The texture is kept until the camera's next frame; a camera that no longer asks gives
// it back then, and the textures of destroyed cameras go at the next frame of any camera.
//
// Costs one more draw of the opaque surfaces per camera that asks, nothing for the others.
// Needs the GL context current for its lifetime.
class DepthTexturePass {
public:
    static std::unique_ptr<DepthTexturePass> Create(std::string& error);
    ~DepthTexturePass();
    DepthTexturePass(const DepthTexturePass&) = delete;
    DepthTexturePass& operator=(const DepthTexturePass&) = delete;

    // Draws (or drops) `camera`'s depth texture at `width` × `height` from the surfaces prepared
    // for its frame. The framebuffer bound before stays bound; the viewport, scissor and depth
    // state are left for the frame to set.
    void Draw(const Camera& camera, int width, int height, SurfacePass& surfaces,
              TextureCache& textures, RenderStats& stats);

    // Reads the camera's depth texture back through an RGBA8 copy of its 24 bits, which OpenGL
    // ES can read where it cannot read depth itself. False, with the reason, when there is none
    // or no framebuffer can be made. Restores the framebuffer and viewport it found.
    bool Read(const Camera& camera, DepthImage& out, std::string& error);

private:
    struct Target {
        Ref<const Camera> camera;
        GLuint framebuffer = 0;
        GLuint texture = 0;
        int width = 0;
        int height = 0;
    };

    DepthTexturePass() = default;
    Target* Find(const Camera& camera);
    static void Release(Target& target);
    static bool Allocate(Target& target, int width, int height);

    std::vector<Target> targets_;
    ShaderProgram packProgram_;
    GLint packDepth_ = -1;
    GLuint emptyVertexArray_ = 0;
};

}  // namespace engine::gl
