#include "engine/render/gl/SkyPass.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

#include <glm/gtc/type_ptr.hpp>

namespace engine::gl {
namespace {

// A triangle that covers the view, from the vertex index alone, at the far plane. Points on a
// plane of constant depth map affinely to the screen, so their world positions interpolate
// exactly.
constexpr const char* kVertexBody = R"(
uniform mat4 uInverseViewProjection;
out vec3 vFar;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 far = uInverseViewProjection * vec4(corner, 1.0, 1.0);
    vFar = far.xyz / far.w;
    gl_Position = vec4(corner, 1.0, 1.0);
}
)";

// The blend leaves the horizon at a finite slope (no crease where the fogged ground meets it)
// and reaches most of the top colour well before the zenith, as a clear sky looks.
constexpr const char* kFragmentBody = R"(
in vec3 vFar;
uniform vec3 uEye;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
    float below = 1.0 - max(normalize(vFar - uEye).y, 0.0);
    fragColor = vec4(mix(uHorizon, uTop, 1.0 - below * below * below), 1.0);
}
)";

}  // namespace

std::unique_ptr<SkyPass> SkyPass::Create(std::string& error) {
    std::unique_ptr<SkyPass> pass(new SkyPass());
    if (!pass->program_.Build("", kVertexBody, kFragmentBody, error)) {
        return nullptr;
    }
    pass->inverseViewProjection_ = pass->program_.Uniform("uInverseViewProjection");
    pass->eye_ = pass->program_.Uniform("uEye");
    pass->top_ = pass->program_.Uniform("uTop");
    pass->horizon_ = pass->program_.Uniform("uHorizon");
    glGenVertexArrays(1, &pass->emptyVertexArray_);
    return pass;
}

SkyPass::~SkyPass() {
    glDeleteVertexArrays(1, &emptyVertexArray_);
}

void SkyPass::Draw(const Camera& camera, const Mat4& viewProjection, RenderStats& stats) {
    if (camera.clearFlags != Camera::ClearFlags::Skybox) {
        return;
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glUseProgram(program_.id());
    const Mat4 inverse = glm::inverse(viewProjection);
    glUniformMatrix4fv(inverseViewProjection_, 1, GL_FALSE, glm::value_ptr(inverse));
    const Vec3 eye = camera.transform()->position();
    glUniform3f(eye_, eye.x, eye.y, eye.z);
    const Color top = camera.skyTopColor;
    const Color horizon = camera.skyHorizonColor;
    glUniform3f(top_, top.r, top.g, top.b);
    glUniform3f(horizon_, horizon.r, horizon.g, horizon.b);
    glBindVertexArray(emptyVertexArray_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    ++stats.drawCalls;
    ++stats.triangles;
}

}  // namespace engine::gl
