/*
 * Carries out a blit by drawing one triangle into a framebuffer of the target's size and reading
 * the pixels back into the target's buffer. Create builds the program, the samplers and an empty
 * vertex array once; Draw then saves the GL state, binds a matching framebuffer, sets the uniforms
 * and textures, draws and reads back. The framebuffer and its colour texture are made on the first
 * draw and kept for later ones of the same size. SavedState puts the caller's bindings and
 * switches back when Draw returns.
 */
#include "engine/render/gl/GlBlitter.h"

#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/TextureCache.h"

namespace engine::gl {
namespace {

// A triangle covering the target, from the vertex index alone; vUv is 0..1 across the target.
constexpr const char* kVertexBody = R"(
out vec2 vUv;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// uKind follows BlitPass::Kind; blending over the target is the pipeline's job.
constexpr const char* kFragmentBody = R"(
in vec2 vUv;
uniform int uKind;
uniform vec2 uScale;
uniform vec2 uOffset;
uniform vec4 uTint;
uniform sampler2D uMain;
uniform sampler2D uMask;
out vec4 fragColor;
void main() {
    if (uKind == 0) {
        fragColor = texture(uMain, vUv * uScale + uOffset);
        return;
    }
    vec4 texel = texture(uMain, vUv);
    if (uKind == 1) {
        fragColor = texel * uTint;
    } else if (uKind == 2) {
        fragColor = uTint;
    } else if (uKind == 3) {
        fragColor = vec4(texel.rgb * uTint.rgb, texture(uMask, vUv).a * uTint.a);
    } else {
        fragColor = texel;
    }
}
)";

// A sampler object bound to a unit takes the place of the texture's own filter and wrap settings,
// so a blit needn't alter the texture. Neither filter used here names mipmaps, which keeps
// sampling on the base level.
GLuint MakeSampler(GLint filter) {
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return sampler;
}

// What a blit changes, put back as it was when the scope ends.
class SavedState {
public:
    SavedState() {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer_);
        glGetIntegerv(GL_VIEWPORT, viewport_);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture_);
        blend_ = glIsEnabled(GL_BLEND);
        depthTest_ = glIsEnabled(GL_DEPTH_TEST);
        scissor_ = glIsEnabled(GL_SCISSOR_TEST);
        cull_ = glIsEnabled(GL_CULL_FACE);
    }
    // Runs on every return from Draw after the state was saved, including the one for a
    // framebuffer that turned out incomplete.
    ~SavedState() {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer_));
        glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
        glUseProgram(static_cast<GLuint>(program_));
        glActiveTexture(static_cast<GLenum>(activeTexture_));
        Restore(GL_BLEND, blend_);
        Restore(GL_DEPTH_TEST, depthTest_);
        Restore(GL_SCISSOR_TEST, scissor_);
        Restore(GL_CULL_FACE, cull_);
    }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

private:
    static void Restore(GLenum capability, GLboolean enabled) {
        if (enabled == GL_TRUE) {
            glEnable(capability);
        } else {
            glDisable(capability);
        }
    }

    GLint framebuffer_ = 0;
    GLint viewport_[4] = {0, 0, 0, 0};
    GLint program_ = 0;
    GLint activeTexture_ = GL_TEXTURE0;
    GLboolean blend_ = GL_FALSE;
    GLboolean depthTest_ = GL_FALSE;
    GLboolean scissor_ = GL_FALSE;
    GLboolean cull_ = GL_FALSE;
};

}  // namespace

// On a failed build the half-made blitter is destroyed here, so its destructor has to cope with
// names that are still 0.
std::unique_ptr<GlBlitter> GlBlitter::Create(TextureCache& textures, std::string& error) {
    std::unique_ptr<GlBlitter> blitter(new GlBlitter(textures));
    if (!blitter->program_.Build("", kVertexBody, kFragmentBody, error)) {
        return nullptr;
    }
    const GLuint id = blitter->program_.id();
    blitter->kind_ = blitter->program_.Uniform("uKind");
    blitter->scale_ = blitter->program_.Uniform("uScale");
    blitter->offset_ = blitter->program_.Uniform("uOffset");
    blitter->tint_ = blitter->program_.Uniform("uTint");
    // glUniform1i writes to the program in use, hence the bind. The program keeps these values, so
    // units 0 and 1 are set just once and must match the units Draw passes to BindTexture.
    glUseProgram(id);
    glUniform1i(blitter->program_.Uniform("uMain"), 0);
    glUniform1i(blitter->program_.Uniform("uMask"), 1);
    glUseProgram(0);
    // The core profile refuses to draw without a bound vertex array, even though the vertex shader
    // reads no attributes.
    glGenVertexArrays(1, &blitter->emptyVertexArray_);
    blitter->linearSampler_ = MakeSampler(GL_LINEAR);
    blitter->nearestSampler_ = MakeSampler(GL_NEAREST);
    return blitter;
}

// GL ignores the name 0 in these deletes, which covers a blitter whose program failed to build.
// The framebuffer and colour texture are generated together, so one test serves both.
GlBlitter::~GlBlitter() {
    glDeleteVertexArrays(1, &emptyVertexArray_);
    glDeleteSamplers(1, &linearSampler_);
    glDeleteSamplers(1, &nearestSampler_);
    if (framebuffer_ != 0) {
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteTextures(1, &color_);
    }
}

// Binds the framebuffer, reallocating its colour storage only when the size differs from the last
// one. A run of blits to equally sized targets therefore reuses one texture, while alternating
// sizes reallocate on each call.
bool GlBlitter::BindTarget(int width, int height) {
    if (framebuffer_ != 0 && width == width_ && height == height_) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        return true;
    }
    if (framebuffer_ == 0) {
        glGenFramebuffers(1, &framebuffer_);
        glGenTextures(1, &color_);
    }
    glBindTexture(GL_TEXTURE_2D, color_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minification filter expects mipmaps, which this texture doesn't have; without a
    // plain filter it would be incomplete for sampling.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // Forgetting the size makes the next call build the storage again instead of taking the
        // early return with a framebuffer that can't be used. Draw turns away sizes of zero, so 0
        // by 0 never matches a request.
        width_ = height_ = 0;
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

void GlBlitter::BindTexture(GLuint unit, const Texture* texture) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, textures_.Get(texture));
    // A null texture gets the linear sampler; which GL texture stands for it is up to the cache.
    const bool point = texture && texture->filterMode() == FilterMode::Point;
    glBindSampler(unit, point ? nearestSampler_ : linearSampler_);
}

bool GlBlitter::Draw(const BlitPass& pass, RenderTexture& dest) {
    const int width = dest.width();
    const int height = dest.height();
    // An empty target has no pixels to write, so this counts as success and touches no GL state.
    if (width <= 0 || height <= 0) {
        return true;
    }
    // Has to come before BindTarget, which already changes the framebuffer binding that is to be
    // put back.
    SavedState saved;
    if (!BindTarget(width, height)) {
        return false;
    }
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    // A copy with no source clears the target to transparent black and skips the program
    // altogether.
    if (pass.kind == BlitPass::Kind::Copy && pass.main == nullptr) {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    } else {
        // The framebuffer still holds whatever the last blit left, so the target's own pixels are
        // uploaded first to give the blending something to mix with. The other kinds overwrite
        // each pixel and save this upload.
        if (pass.kind == BlitPass::Kind::BlendedOver) {
            glBindTexture(GL_TEXTURE_2D, color_);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                            dest.deviceImage().data());
            glEnable(GL_BLEND);
            // Colour is weighted by the source alpha, but alpha itself is added at full weight:
            // 0.5 over 0.5 gives 0.5 + 0.5 * (1 - 0.5) = 0.75. Using the source alpha for both
            // would give 0.5.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glDisable(GL_BLEND);
        }
        glUseProgram(program_.id());
        // The enumerator's number goes straight to the shader's branches, so the order of
        // BlitPass::Kind and the numbers in kFragmentBody must change together.
        glUniform1i(kind_, static_cast<GLint>(pass.kind));
        // Only kind 0 reads scale and offset: a scale of 0.5 with an offset of 0.25 samples 0.25
        // to 0.75, the middle half of the source.
        glUniform2f(scale_, pass.scale.x, pass.scale.y);
        glUniform2f(offset_, pass.offset.x, pass.offset.y);
        glUniform4f(tint_, pass.tint.r, pass.tint.g, pass.tint.b, pass.tint.a);
        BindTexture(0, pass.main);
        BindTexture(1, pass.mask);
        glBindVertexArray(emptyVertexArray_);
        // Vertices 0, 1 and 2 land at (-1, -1), (3, -1) and (-1, 3), so the part inside the clip
        // square is the whole target.
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        // A sampler left on a unit would override the filtering of whatever texture is drawn from
        // it next.
        glBindSampler(0, 0);
        glBindSampler(1, 0);
    }
    // Reads from the blit's framebuffer, which stays bound until `saved` goes out of scope.
    // Alignment 1 packs the rows without padding.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, dest.WritableColorBuffer().data());
    return true;
}

}  // namespace engine::gl
