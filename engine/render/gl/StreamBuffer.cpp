/*
 * Keeps one GL buffer whose storage is respecified on every upload and then filled from the start.
 */
#include "engine/render/gl/StreamBuffer.h"

#include <algorithm>

namespace engine::gl {

StreamBuffer::StreamBuffer() {
    glGenBuffers(1, &id_);
}

StreamBuffer::~StreamBuffer() {
    glDeleteBuffers(1, &id_);
}

void StreamBuffer::Upload(const void* data, std::size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, id_);
    // Grows at least twofold: from a capacity of 100, 120 bytes give 200 and 500 give 500.
    if (bytes > capacity_) {
        capacity_ = std::max<std::size_t>(bytes, capacity_ * 2);
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    if (bytes > 0) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
    }
}

}  // namespace engine::gl
