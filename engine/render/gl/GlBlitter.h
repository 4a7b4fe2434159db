#pragma once

#include "engine/render/BlitDevice.h"
#include "engine/render/gl/ShaderProgram.h"

#include <epoxy/gl.h>

#include <memory>
#include <string>

namespace engine::gl {

class TextureCache;

// Runs blits on the GPU: the target's colour buffer is drawn in a framebuffer of its size with
// one full-screen triangle and read back into its device image, so a blit costs an upload of
// the textures that changed, one draw and one read-back (plus an upload of the target for
// blending). Samples clamp at the edges and filter bilinearly (nearest for Point textures)
// from the first mip level, as the CPU path does. Leaves the bound framebuffer, the viewport,
// the program and the pipeline switches as it found them. Needs its context current.
class GlBlitter : public BlitDevice {
public:
    static std::unique_ptr<GlBlitter> Create(TextureCache& textures, std::string& error);
    ~GlBlitter() override;
    GlBlitter(const GlBlitter&) = delete;
    GlBlitter& operator=(const GlBlitter&) = delete;

    // False when the driver cannot make a framebuffer of the target's size.
    bool Draw(const BlitPass& pass, RenderTexture& dest) override;

private:
    explicit GlBlitter(TextureCache& textures) : textures_(textures) {}
    bool BindTarget(int width, int height);
    void BindTexture(GLuint unit, const Texture* texture);

    TextureCache& textures_;
    ShaderProgram program_;
    GLint kind_ = -1;
    GLint scale_ = -1;
    GLint offset_ = -1;
    GLint tint_ = -1;
    GLuint emptyVertexArray_ = 0;
    GLuint linearSampler_ = 0;
    GLuint nearestSampler_ = 0;
    GLuint framebuffer_ = 0;
    GLuint color_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace engine::gl
