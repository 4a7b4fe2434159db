#pragma once

#include "engine/math/Color.h"
#include "engine/render/gl/GlRenderer.h"

#include <memory>
#include <string>

namespace engine::gl {

class OffscreenTarget;

// An offscreen framebuffer (RGBA8 colour, 24-bit depth) of a fixed size, standing in for a
// window's framebuffer where GlRenderer::Draw is used without one: tests of letterboxing,
// benchmarks. Needs the GL context current for its lifetime.
class GlFrameTarget {
public:
    // None, with the reason, when the driver cannot make one; the target is bound on success.
    static std::unique_ptr<GlFrameTarget> Create(int width, int height, std::string& error);
    ~GlFrameTarget();
    GlFrameTarget(const GlFrameTarget&) = delete;
    GlFrameTarget& operator=(const GlFrameTarget&) = delete;

    // Makes it the framebuffer that drawing goes to.
    void Bind();
    // The whole target, whatever scissor a frame left.
    void Clear(const Color& color);
    // Waits for the drawing so far to finish (what a window's present would wait for).
    void Finish();
    // Its pixels, bottom row first.
    FrameImage Read() const;

private:
    GlFrameTarget(int width, int height);

    int width_;
    int height_;
    std::unique_ptr<OffscreenTarget> target_;
};

}  // namespace engine::gl
