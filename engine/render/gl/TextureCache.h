#pragma once

#include "engine/core/Object.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace engine {
class Texture;
}

namespace engine::gl {

// GPU copies of the textures drawn, kept across frames. A texture is uploaded when first drawn
// and again whenever its version moves; the copies of destroyed textures are freed by Sweep.
class TextureCache {
public:
    TextureCache();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The GL texture for `texture`; a white texel when there is none or it holds no image, so
    // one shader serves textured and untextured materials alike.
    GLuint Get(const Texture* texture);
    GLuint white() const { return white_; }
    // Frees the copies whose texture was destroyed.
    void Sweep();
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        Ref<const Texture> texture;
        std::uint64_t version = 0;
        GLuint id = 0;
    };

    GLuint white_ = 0;
    // Keyed by instance id: unlike an address, it is never reused by a later texture.
    std::unordered_map<std::uint64_t, Entry> entries_;
};

}  // namespace engine::gl
