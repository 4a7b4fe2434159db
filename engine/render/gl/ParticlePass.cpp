/*
 * Turns the particles of several systems into one instance array and draws it as camera-facing
 * quads. Create builds the program and a vertex array whose attributes advance per instance. Draw
 * first gathers and culls on the CPU, recording a run of instances for each system that survives,
 * then uploads the array once and issues one instanced call per run. The instance and run vectors
 * are members emptied on each Draw, so their memory is reused between frames.
 */
#include "engine/render/gl/ParticlePass.h"

#include "engine/core/GameObject.h"
#include "engine/particles/ParticleSystem.h"

#include <glm/gtc/type_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <limits>

namespace engine::gl {
namespace {

// Makes the quad from the vertex index alone: 0, 1, 2, 3 give the corners (-1,-1), (1,-1), (-1,1),
// (1,1), the order a four-vertex strip needs. A corner coordinate spans two units, hence the half:
// size 3 reaches 1.5 to either side along each camera axis.
constexpr const char* kVertexBody = R"(
layout(location = 0) in vec4 aPositionSize;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vCorner;
out vec4 vColor;
out vec3 vWorld;
void main() {
    vec2 corner = vec2((gl_VertexID & 1) == 0 ? -1.0 : 1.0, (gl_VertexID & 2) == 0 ? -1.0 : 1.0);
    vCorner = corner;
    vColor = aColor;
    vec3 offset = (uCameraRight * corner.x + uCameraUp * corner.y) * (0.5 * aPositionSize.w);
    vWorld = aPositionSize.xyz + offset;
    gl_Position = uViewProjection * vec4(vWorld, 1.0);
}
)";

// Alpha is untouched out to distance 0.5 from the centre and falls to zero at 1, so the quad's
// corners, at about 1.41, vanish. The body must go through WithFog, as it uses uFogColor and
// FogAmount without declaring them.
constexpr const char* kFragmentBody = R"(
in vec2 vCorner;
in vec4 vColor;
in vec3 vWorld;
out vec4 fragColor;
void main() {
    float edge = 1.0 - smoothstep(0.5, 1.0, length(vCorner));
    fragColor = vec4(mix(vColor.rgb, uFogColor, FogAmount(vWorld)), vColor.a * edge);
}
)";

}  // namespace

std::unique_ptr<ParticlePass> ParticlePass::Create(std::string& error) {
    std::unique_ptr<ParticlePass> pass(new ParticlePass());
    if (!pass->program_.Build("", kVertexBody, WithFog(kFragmentBody), error)) {
        return nullptr;
    }
    pass->viewProjection_ = pass->program_.Uniform("uViewProjection");
    pass->cameraRight_ = pass->program_.Uniform("uCameraRight");
    pass->cameraUp_ = pass->program_.Uniform("uCameraUp");
    pass->fog_.Find(pass->program_);
    glGenVertexArrays(1, &pass->vertexArray_);
    glBindVertexArray(pass->vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, pass->instanceBuffer_.id());
    SetInstanceAttribute(0, 4, sizeof(Instance), 0);
    SetInstanceAttribute(1, 4, sizeof(Instance), offsetof(Instance, color));
    glBindVertexArray(0);
    return pass;
}

ParticlePass::~ParticlePass() {
    glDeleteVertexArrays(1, &vertexArray_);
}

void ParticlePass::Draw(const std::vector<const ParticleSystem*>& systems, const Camera& camera,
                        const Camera::Frustum& frustum, const Mat4& viewProjection, const Fog& fog,
                        RenderStats& stats) {
    instances_.clear();
    runs_.clear();
    for (const ParticleSystem* system : systems) {
        const std::size_t first = instances_.size();
        // The box starts inside out, so the first particle sets both ends.
        Vec3 lo(std::numeric_limits<float>::max());
        Vec3 hi(std::numeric_limits<float>::lowest());
        for (const Particle& particle : system->particles()) {
            const Vec3 reach(0.5f * particle.size);
            lo = glm::min(lo, particle.position - reach);
            hi = glm::max(hi, particle.position + reach);
            instances_.push_back({Vec4(particle.position, particle.size), particle.color});
        }
        // A system without particles leaves the box inside out, so the count is tested before a
        // box is made of it. A culled system's instances are cut off again, which keeps them out
        // of the upload.
        if (instances_.size() == first || !Camera::IsVisible(Bounds::FromMinMax(lo, hi), frustum)) {
            instances_.resize(first);
            continue;
        }
        runs_.push_back({static_cast<int>(first), static_cast<int>(instances_.size() - first)});
    }
    if (runs_.empty()) {
        return;
    }
    instanceBuffer_.Upload(instances_.data(), instances_.size() * sizeof(Instance));
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_.id());
    glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
    const Transform& eye = *camera.transform();
    const Vec3 right = eye.right();
    const Vec3 up = eye.up();
    glUniform3f(cameraRight_, right.x, right.y, right.z);
    glUniform3f(cameraUp_, up.x, up.y, up.z);
    fog_.Set(fog);
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.id());
    for (const Run& run : runs_) {
        // Without a base-instance draw in GL ES 3.0, each run points the attributes at its part.
        const std::size_t base = static_cast<std::size_t>(run.first) * sizeof(Instance);
        // With 32-byte instances, a run starting at instance 10 reads positions from byte 320 and
        // colours from byte 336.
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(static_cast<std::uintptr_t>(base)));
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(
                                  static_cast<std::uintptr_t>(base + offsetof(Instance, color))));
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, run.count);
        ++stats.drawCalls;
        ++stats.objects;
        stats.triangles += 2 * run.count;
    }
    glBindVertexArray(0);
}

}  // namespace engine::gl
