/*
 * Turns a camera's fog settings into shader input: Fog::Of copies them out, WithFog puts the GLSL
 * function ahead of a fragment body, and FogUniforms finds and sets what that function reads. Find
 * has to run on a program before Set does, with that program in use.
 */
#include "engine/render/gl/Fog.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

namespace engine::gl {
namespace {

// A scale of zero keeps the amount at zero everywhere: fog off costs no branch in the shaders.
constexpr const char* kFogFunction = R"(
uniform vec3 uEye;  // the camera's position
uniform vec3 uFogColor;
uniform vec2 uFogRange;  // start distance, 1 / (end - start); 0 when off
float FogAmount(vec3 world) {
    return clamp((distance(world, uEye) - uFogRange.x) * uFogRange.y, 0.0, 1.0);
}
)";

// Start 10 and end 30 give 1/20 = 0.05, so a point 20 units away gets (20 - 10) * 0.05 = 0.5.
// Testing that end exceeds start also keeps the division from meeting zero.
float Scale(const Fog& fog) {
    return fog.enabled && fog.end > fog.start ? 1.0f / (fog.end - fog.start) : 0.0f;
}

}  // namespace

Fog Fog::Of(const Camera& camera) {
    const Color color = camera.fogColor();
    return {camera.transform()->position(), Vec3(color.r, color.g, color.b),
            camera.fogStartDistance, camera.fogEndDistance, camera.fog};
}

std::string WithFog(std::string_view fragmentBody) {
    return std::string(kFogFunction) + std::string(fragmentBody);
}

void FogUniforms::Find(const ShaderProgram& program) {
    eye_ = program.Uniform("uEye");
    color_ = program.Uniform("uFogColor");
    range_ = program.Uniform("uFogRange");
}

void FogUniforms::Set(const Fog& fog) const {
    // A program without one of these uniforms has location -1, which glUniform calls ignore.
    glUniform3f(eye_, fog.eye.x, fog.eye.y, fog.eye.z);
    glUniform3f(color_, fog.color.x, fog.color.y, fog.color.z);
    glUniform2f(range_, fog.start, Scale(fog));
}

}  // namespace engine::gl
