#pragma once

#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderStats.h"
#include "engine/render/gl/Fog.h"
#include "engine/render/gl/ShaderProgram.h"
#include "engine/render/gl/StreamBuffer.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class BlobShadow;
}

namespace engine::gl {

// Draws blob shadows as horizontal discs in one instanced call: each disc lies a centimetre
// above its object's world position (clear of the ground it sits on), `radius` wide from its
// centre, black with an alpha of `opacity` at the centre fading smoothly to nothing at the rim.
// Discs outside the frustum are left out; far ones fade with the fog as the ground under them
// does. Depth-tested, without depth writes, blended.
class BlobShadowPass {
public:
    static std::unique_ptr<BlobShadowPass> Create(std::string& error);
    ~BlobShadowPass();
    BlobShadowPass(const BlobShadowPass&) = delete;
    BlobShadowPass& operator=(const BlobShadowPass&) = delete;

    // Turns depth writes off and blending on when it draws anything.
    void Draw(const std::vector<const BlobShadow*>& shadows, const Camera::Frustum& frustum,
              const Mat4& viewProjection, const Fog& fog, RenderStats& stats);

private:
    struct Instance {
        Vec4 centreRadius{0.0f};
        float opacity = 0.0f;
    };

    BlobShadowPass() = default;

    ShaderProgram program_;
    GLint viewProjection_ = -1;
    FogUniforms fog_;
    GLuint vertexArray_ = 0;
    StreamBuffer instanceBuffer_;
    std::vector<Instance> instances_;
};

}  // namespace engine::gl
