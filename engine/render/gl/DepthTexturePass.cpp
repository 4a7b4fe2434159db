/*
 * Keeps a depth texture for each camera that asks for one and reads it back to the CPU on request.
 * Draw first drops targets that are no longer wanted, then finds or makes the camera's target and
 * renders the opaque surfaces into it. Read works on what the last such Draw left: it packs the
 * depth into the colour channels of a temporary framebuffer, reads those bytes and rebuilds the
 * floats. Both note the bound framebuffer first and bind it again at the end.
 */
#include "engine/render/gl/DepthTexturePass.h"

#include "engine/core/FlagEnum.h"
#include "engine/render/Camera.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/SurfacePass.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace engine::gl {
namespace {

// One triangle that covers the viewport, from the vertex index alone.
constexpr const char* kPackVertexBody = R"(
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The 24 bits of each depth texel spread over red, green and blue, which an RGBA8 read keeps
// exactly.
constexpr const char* kPackFragmentBody = R"(
uniform highp sampler2D uDepth;
out vec4 fragColor;
void main() {
    highp float depth = texelFetch(uDepth, ivec2(gl_FragCoord.xy), 0).r;
    // Rounding 1.0 up in single precision gives 2^24, which would wrap to 0.
    highp uint bits = min(uint(clamp(depth, 0.0, 1.0) * 16777215.0 + 0.5), 16777215u);
    fragColor = vec4(float((bits >> 16) & 255u), float((bits >> 8) & 255u), float(bits & 255u),
                     255.0) / 255.0;
}
)";

// The largest 24-bit value, 2^24 - 1. It must match the factor in the packing shader, or depths
// read back would be scaled wrongly.
constexpr float kMaxDepthBits = 16777215.0f;

GLint BoundFramebuffer() {
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    return bound;
}

}  // namespace

std::unique_ptr<DepthTexturePass> DepthTexturePass::Create(std::string& error) {
    std::unique_ptr<DepthTexturePass> pass(new DepthTexturePass());
    if (!pass->packProgram_.Build("", kPackVertexBody, kPackFragmentBody, error)) {
        return nullptr;
    }
    pass->packDepth_ = pass->packProgram_.Uniform("uDepth");
    // The packing triangle has no attributes, but a core profile context still refuses to draw
    // without a vertex array bound.
    glGenVertexArrays(1, &pass->emptyVertexArray_);
    return pass;
}

DepthTexturePass::~DepthTexturePass() {
    for (Target& target : targets_) {
        Release(target);
    }
    glDeleteVertexArrays(1, &emptyVertexArray_);
}

// The pointer goes into targets_, so it holds only until an element is added or erased.
DepthTexturePass::Target* DepthTexturePass::Find(const Camera& camera) {
    for (Target& target : targets_) {
        if (target.camera.get() == &camera) {
            return &target;
        }
    }
    return nullptr;
}

// Zeroes the names and the size so that it can run again on the same target: GL ignores a delete
// of name 0, which Allocate relies on for a new target.
void DepthTexturePass::Release(Target& target) {
    glDeleteFramebuffers(1, &target.framebuffer);
    glDeleteTextures(1, &target.texture);
    target.framebuffer = target.texture = 0;
    target.width = target.height = 0;
}

// Leaves the new framebuffer bound, so the caller has to restore the earlier one. The size is
// recorded only on success; after a failure the target is back to zeros, and Draw finds it by its
// framebuffer of 0.
bool DepthTexturePass::Allocate(Target& target, int width, int height) {
    Release(target);
    glGenTextures(1, &target.texture);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    // Depth textures filter only by nearest texel on OpenGL ES.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);

    glGenFramebuffers(1, &target.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, target.texture, 0);
    // There is no colour attachment, so drawing to and reading from colour are both switched off
    // for this framebuffer.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Release(target);
        return false;
    }
    target.width = width;
    target.height = height;
    return true;
}

void DepthTexturePass::Draw(const Camera& camera, int width, int height, SurfacePass& surfaces,
                            TextureCache& textures, RenderStats& stats) {
    const bool wanted = HasFlag(camera.depthTextureMode, DepthTextureMode::Depth);
    // Runs before the early return, so that a camera that stopped asking, or one that is gone,
    // gives up its texture even when this frame needs none. A Target has no destructor to free its
    // GL objects, so each is released before it is erased.
    std::erase_if(targets_, [&](Target& target) {
        const bool drop = !target.camera || (target.camera.get() == &camera && !wanted);
        if (drop) {
            Release(target);
        }
        return drop;
    });
    if (!wanted) {
        return;
    }
    Target* target = Find(camera);
    if (!target) {
        // The new target has size 0 by 0, so the size test below sends it through Allocate.
        targets_.push_back(Target{Ref<const Camera>(&camera)});
        target = &targets_.back();
    }
    // Read before Allocate, which changes the binding.
    const GLint previous = BoundFramebuffer();
    // Storage is remade only when the view's size changes; otherwise last frame's texture is drawn
    // over.
    if ((target->width != width || target->height != height) && !Allocate(*target, width, height)) {
        // A driver that cannot make one leaves the camera without depth, not without a frame.
        std::erase_if(targets_, [](const Target& t) { return t.framebuffer == 0; });
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
    glViewport(0, 0, width, height);
    // A clear obeys both the scissor rectangle and the depth mask. With either left over from an
    // earlier pass, old depth could survive the clear below.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthFunc(GL_LESS);
    surfaces.DrawOpaque(textures, stats);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

// On failure `out` is left as it was and `error` is set. Besides the restored bindings, it leaves
// the depth test on and blending and the scissor test off.
bool DepthTexturePass::Read(const Camera& camera, DepthImage& out, std::string& error) {
    const Target* target = Find(camera);
    if (!target) {
        error = "the camera drew no depth texture in its last frame";
        return false;
    }
    const int width = target->width;
    const int height = target->height;
    const GLint previous = BoundFramebuffer();
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());

    GLuint framebuffer = 0;
    GLuint color = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        glViewport(0, 0, width, height);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        // The colour bytes carry the bits of a number, so blending them with what the renderbuffer
        // held would corrupt it.
        glDisable(GL_BLEND);
        glUseProgram(packProgram_.id());
        glUniform1i(packDepth_, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, target->texture);
        glBindVertexArray(emptyVertexArray_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glEnable(GL_DEPTH_TEST);
        glUseProgram(0);

        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        out.width = width;
        out.height = height;
        out.depth.resize(static_cast<std::size_t>(width) * height);
        // glReadPixels returns the bottom row first, and `out.depth` keeps that order.
        for (std::size_t i = 0; i < out.depth.size(); ++i) {
            // Undoes the shader's split: bytes 128, 0, 0 give 8388608, a depth of about 0.5, and
            // three bytes of 255 give exactly 1. A float holds each 24-bit integer exactly, so the
            // cast loses nothing.
            const std::uint32_t bits = (std::uint32_t{rgba[i * 4]} << 16) |
                                       (std::uint32_t{rgba[i * 4 + 1]} << 8) | rgba[i * 4 + 2];
            out.depth[i] = static_cast<float>(bits) / kMaxDepthBits;
        }
    } else {
        error = "cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
                " framebuffer to read depth through";
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    // Reached on success and failure alike, so the temporary objects never outlive the call.
    glDeleteRenderbuffers(1, &color);
    glDeleteFramebuffers(1, &framebuffer);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    return complete;
}

}  // namespace engine::gl
