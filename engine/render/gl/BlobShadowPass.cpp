/*
 * Draws the blob shadows of a frame as flat, blended squares that the fragment shader fades into
 * discs. Create builds the program and a vertex array that reads one Instance per shadow; Draw
 * then collects the visible shadows into instances_, uploads them and issues a single instanced
 * strip. The corners come from the vertex index, so the instance buffer is the one vertex input.
 */
#include "engine/render/gl/BlobShadowPass.h"

#include "engine/core/GameObject.h"
#include "engine/render/BlobShadow.h"

#include <glm/gtc/type_ptr.hpp>

#include <cstddef>

namespace engine::gl {
namespace {

// Enough to stay above the ground under it with a 24-bit depth buffer out to a few hundred
// metres, too little to see as floating.
constexpr float kLift = 0.01f;

// Vertex indices 0 to 3 give the corners (-1,-1), (1,-1), (-1,1) and (1,1), in strip order. Scaled
// by the radius in w, they span the square in x and z around the centre.
constexpr const char* kVertexBody = R"(
layout(location = 0) in vec4 aCentreRadius;
layout(location = 1) in float aOpacity;
uniform mat4 uViewProjection;
out vec2 vDisc;
out float vOpacity;
out vec3 vWorld;
void main() {
    vec2 corner = vec2((gl_VertexID & 1) == 0 ? -1.0 : 1.0, (gl_VertexID & 2) == 0 ? -1.0 : 1.0);
    vDisc = corner;
    vOpacity = aOpacity;
    vWorld = aCentreRadius.xyz + vec3(corner.x, 0.0, corner.y) * aCentreRadius.w;
    gl_Position = uViewProjection * vec4(vWorld, 1.0);
}
)";

// The distance is 0 at the centre and 1 at the rim; smoothstep clamps beyond that, so the square's
// corners get no alpha. Halfway out, an opacity of 0.6 gives 0.3 before fog.
constexpr const char* kFragmentBody = R"(
in vec2 vDisc;
in float vOpacity;
in vec3 vWorld;
out vec4 fragColor;
void main() {
    // The fogged ground under a far shadow is mostly fog colour: the shadow fades with it.
    float darkness = vOpacity * (1.0 - smoothstep(0.0, 1.0, length(vDisc)));
    fragColor = vec4(0.0, 0.0, 0.0, darkness * (1.0 - FogAmount(vWorld)));
}
)";

}  // namespace

std::unique_ptr<BlobShadowPass> BlobShadowPass::Create(std::string& error) {
    std::unique_ptr<BlobShadowPass> pass(new BlobShadowPass());
    if (!pass->program_.Build("", kVertexBody, WithFog(kFragmentBody), error)) {
        return nullptr;
    }
    pass->viewProjection_ = pass->program_.Uniform("uViewProjection");
    pass->fog_.Find(pass->program_);
    glGenVertexArrays(1, &pass->vertexArray_);
    glBindVertexArray(pass->vertexArray_);
    // The attribute calls below record whichever buffer is bound now, so the stream buffer must
    // keep this id for the life of the vertex array.
    glBindBuffer(GL_ARRAY_BUFFER, pass->instanceBuffer_.id());
    SetInstanceAttribute(0, 4, sizeof(Instance), 0);
    SetInstanceAttribute(1, 1, sizeof(Instance), offsetof(Instance, opacity));
    glBindVertexArray(0);
    return pass;
}

BlobShadowPass::~BlobShadowPass() {
    glDeleteVertexArrays(1, &vertexArray_);
}

void BlobShadowPass::Draw(const std::vector<const BlobShadow*>& shadows,
                          const Camera::Frustum& frustum, const Mat4& viewProjection,
                          const Fog& fog, RenderStats& stats) {
    instances_.clear();
    for (const BlobShadow* shadow : shadows) {
        if (shadow->radius <= 0.0f || shadow->opacity <= 0.0f) {
            continue;
        }
        const Vec3 centre = shadow->transform()->position() + Vec3(0.0f, kLift, 0.0f);
        const float width = 2.0f * shadow->radius;
        if (Camera::IsVisible(Bounds(centre, Vec3(width, 0.0f, width)), frustum)) {
            instances_.push_back({Vec4(centre, shadow->radius), shadow->opacity});
        }
    }
    // Returns before any GL state is touched, so a frame without visible shadows changes nothing.
    if (instances_.empty()) {
        return;
    }
    instanceBuffer_.Upload(instances_.data(), instances_.size() * sizeof(Instance));
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: a shadow of 0.4 over 1.0
    // gives 0.4 + 0.6 = 1.0, where the colour factors would give 0.76.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_.id());
    glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
    fog_.Set(fog);
    glBindVertexArray(vertexArray_);
    const auto count = static_cast<GLsizei>(instances_.size());
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, count);
    glBindVertexArray(0);
    ++stats.drawCalls;
    stats.triangles += 2 * count;
}

}  // namespace engine::gl
