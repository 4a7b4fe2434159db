/*
 * Keeps one framebuffer with a colour and a depth renderbuffer, and rebuilds all three when the
 * requested size changes. Bind is the way in: a matching size only rebinds, any other frees the
 * old objects through Release first. The size fields are written last, once the framebuffer is
 * known to be complete, and Release zeroes them together with the ids.
 */
#include "engine/render/gl/OffscreenTarget.h"

namespace engine::gl {

OffscreenTarget::~OffscreenTarget() {
    Release();
}

bool OffscreenTarget::Bind(int width, int height, std::string& error) {
    if (framebuffer_ != 0 && width == width_ && height == height_) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        return true;
    }
    Release();
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glGenRenderbuffers(1, &color_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
                " framebuffer";
        // Unbinds and frees the half-built objects; with the ids back at zero, the next Bind
        // starts afresh even for the same size.
        Release();
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

void OffscreenTarget::Release() {
    if (framebuffer_ == 0) {
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &color_);
    glDeleteRenderbuffers(1, &depth_);
    glDeleteFramebuffers(1, &framebuffer_);
    framebuffer_ = color_ = depth_ = 0;
    width_ = height_ = 0;
}

}  // namespace engine::gl
