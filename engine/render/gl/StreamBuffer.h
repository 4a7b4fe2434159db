#pragma once

#include <epoxy/gl.h>

#include <cstddef>

namespace engine::gl {

// A vertex buffer refilled every frame (instance data). Each upload orphans the old storage so
// the driver need not wait for draws still reading it; the storage only grows, so a steady scene
// reallocates nothing after its first frames.
class StreamBuffer {
public:
    StreamBuffer();
    ~StreamBuffer();
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    // Replaces the contents with `bytes` bytes from `data`; leaves the buffer bound to
    // GL_ARRAY_BUFFER.
    void Upload(const void* data, std::size_t bytes);
    GLuint id() const { return id_; }

private:
    GLuint id_ = 0;
    std::size_t capacity_ = 0;
};

// Points vertex attribute `index` of the bound vertex array at `components` floats per instance,
// `offset` bytes into each `stride`-byte record of the buffer bound to GL_ARRAY_BUFFER.
inline void SetInstanceAttribute(GLuint index, GLint components, std::size_t stride,
                                 std::size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, components, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<const void*>(offset));
    glVertexAttribDivisor(index, 1);
}

}  // namespace engine::gl
