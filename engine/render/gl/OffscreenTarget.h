#pragma once

#include <epoxy/gl.h>

#include <string>

namespace engine::gl {

// A framebuffer with an RGBA8 colour and a 24-bit depth buffer, kept while the size stays the
// same and remade when it changes.
class OffscreenTarget {
public:
    OffscreenTarget() = default;
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    // Binds a complete framebuffer of that size; false, with the reason, when the driver cannot
    // make one (nothing stays bound then).
    bool Bind(int width, int height, std::string& error);

private:
    void Release();

    GLuint framebuffer_ = 0;
    GLuint color_ = 0;
    GLuint depth_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace engine::gl
