/*
 * Wraps an OffscreenTarget in a fixed size so that a frame can be drawn, waited for and read back
 * without a window. Create binds it once to find out whether the driver can make it, and later
 * binds repeat that size.
 */
#include "engine/render/gl/GlFrameTarget.h"

#include "engine/render/gl/OffscreenTarget.h"

#include <epoxy/gl.h>

namespace engine::gl {

GlFrameTarget::GlFrameTarget(int width, int height)
    : width_(width), height_(height), target_(std::make_unique<OffscreenTarget>()) {}

GlFrameTarget::~GlFrameTarget() = default;

std::unique_ptr<GlFrameTarget> GlFrameTarget::Create(int width, int height, std::string& error) {
    std::unique_ptr<GlFrameTarget> target(new GlFrameTarget(width, height));
    if (!target->target_->Bind(width, height, error)) {
        return nullptr;
    }
    return target;
}

void GlFrameTarget::Bind() {
    std::string unused;
    // The size never changes, so the framebuffer made at creation is only bound again.
    target_->Bind(width_, height_, unused);
}

void GlFrameTarget::Clear(const Color& color) {
    Bind();
    // glClear obeys the scissor and the depth mask, so both are reset first; otherwise part of the
    // colour or all of the old depth could survive.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(color.r, color.g, color.b, color.a);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlFrameTarget::Finish() {
    glFinish();
}

// Binds nothing itself: the pixels come from the framebuffer bound at the time, so this target
// must still be the bound one.
FrameImage GlFrameTarget::Read() const {
    FrameImage image{width_, height_, {}};
    // The cast makes the product std::size_t from the start. A 16 by 16 target takes 16 * 16 * 4 =
    // 1024 bytes.
    image.rgba.assign(static_cast<std::size_t>(width_) * height_ * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    return image;
}

}  // namespace engine::gl
