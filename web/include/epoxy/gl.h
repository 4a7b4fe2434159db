// The browser's WebGL2 is OpenGL ES 3.0, whose functions emscripten links directly: the
// renderer's loader header becomes the ES 3.0 header and the two version queries it asks.
#pragma once

#include <GLES3/gl3.h>

inline bool epoxy_is_desktop_gl() {
    return false;
}

inline int epoxy_gl_version() {
    return 30;
}

// Desktop GL's clear depth takes a double, ES's a float.
inline void glClearDepth(double depth) {
    glClearDepthf(static_cast<float>(depth));
}
