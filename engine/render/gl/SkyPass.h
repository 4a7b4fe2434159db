#pragma once

#include "engine/math/Math.h"
#include "engine/render/RenderStats.h"
#include "engine/render/gl/ShaderProgram.h"

#include <memory>
#include <string>

namespace engine {
class Camera;
}

namespace engine::gl {

// Draws a camera's sky (clear flags Skybox) behind what is drawn: one triangle over the view at
// the far plane, coloured per pixel by the height of its view direction, from the horizon colour
// at and below the horizon to the top colour straight up. It passes the depth test only where no
// opaque surface has been drawn, so it costs the pixels of open sky alone, and writes no depth.
class SkyPass {
public:
    static std::unique_ptr<SkyPass> Create(std::string& error);
    ~SkyPass();
    SkyPass(const SkyPass&) = delete;
    SkyPass& operator=(const SkyPass&) = delete;

    // One call for a camera with a sky, none otherwise. Leaves depth writes on, blending off and
    // the depth test at "less".
    void Draw(const Camera& camera, const Mat4& viewProjection, RenderStats& stats);

private:
    SkyPass() = default;

    ShaderProgram program_;
    GLint inverseViewProjection_ = -1;
    GLint eye_ = -1;
    GLint top_ = -1;
    GLint horizon_ = -1;
    GLuint emptyVertexArray_ = 0;
};

}  // namespace engine::gl
