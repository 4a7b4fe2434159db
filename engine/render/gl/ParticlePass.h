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
class ParticleSystem;
}

namespace engine::gl {

// Draws the live particles of particle systems as quads facing the camera, `size` wide around
// each particle's world position, in the particle's colour (faded by the fog) with a soft round
// edge, blended over what is drawn without writing depth. One instanced call per system whose
// particles reach into the frustum, in the order given (farthest system first).
class ParticlePass {
public:
    static std::unique_ptr<ParticlePass> Create(std::string& error);
    ~ParticlePass();
    ParticlePass(const ParticlePass&) = delete;
    ParticlePass& operator=(const ParticlePass&) = delete;

    // Turns depth writes off and blending on when it draws anything; counts each system drawn
    // as an object.
    void Draw(const std::vector<const ParticleSystem*>& systems, const Camera& camera,
              const Camera::Frustum& frustum, const Mat4& viewProjection, const Fog& fog,
              RenderStats& stats);

private:
    struct Instance {
        Vec4 positionSize{0.0f};
        Vec4 color{1.0f};
    };
    struct Run {
        int first = 0;
        int count = 0;
    };

    ParticlePass() = default;

    ShaderProgram program_;
    GLint viewProjection_ = -1;
    GLint cameraRight_ = -1;
    GLint cameraUp_ = -1;
    FogUniforms fog_;
    GLuint vertexArray_ = 0;
    StreamBuffer instanceBuffer_;
    std::vector<Instance> instances_;
    std::vector<Run> runs_;
};

}  // namespace engine::gl
