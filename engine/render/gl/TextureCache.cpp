/*
 * Keeps one GL texture per engine texture, made on demand. A draw asks Get for the GL name; the
 * first request creates and uploads the copy, later ones upload again only when the texture's
 * version differs, and Sweep drops entries whose reference has gone empty. The work is done in GL
 * calls, so the context must be current, in the destructor too.
 */
#include "engine/render/gl/TextureCache.h"

#include "engine/render/Texture.h"

#include <array>

namespace engine::gl {
namespace {

// The byte count must match exactly, since GL reads width × height × 4 bytes from the pointer: a 2
// × 2 image needs 16. The cast comes first so the product is formed in size_t and cannot overflow
// int.
bool HasImage(const Texture& texture) {
    return texture.width() > 0 && texture.height() > 0 &&
           texture.deviceImage().size() ==
               static_cast<std::size_t>(texture.width()) * texture.height() * 4;
}

void Upload(const Texture& texture, GLuint id) {
    glBindTexture(GL_TEXTURE_2D, id);
    // Device images are stored bottom row first, which is GL's own row order.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width(), texture.height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, texture.deviceImage().data());
    GLint minify = GL_LINEAR;
    GLint magnify = GL_LINEAR;
    switch (texture.filterMode()) {
        case FilterMode::Point:
            minify = GL_NEAREST;
            magnify = GL_NEAREST;
            break;
        case FilterMode::Bilinear:
            break;
        // Mipmaps are built from the level just uploaded, so this has to follow glTexImage2D on
        // every upload. Magnification has no mipmap modes and stays linear.
        case FilterMode::Trilinear:
            glGenerateMipmap(GL_TEXTURE_2D);
            minify = GL_LINEAR_MIPMAP_LINEAR;
            break;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minify);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magnify);
    // Tiling beyond one repeats the image.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

}  // namespace

TextureCache::TextureCache() {
    const std::array<std::uint8_t, 4> white{255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
    // GL's default minifying filter expects mipmaps; with a single level the texture would be
    // incomplete and not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

TextureCache::~TextureCache() {
    for (auto& [id, entry] : entries_) {
        glDeleteTextures(1, &entry.id);
    }
    glDeleteTextures(1, &white_);
}

GLuint TextureCache::Get(const Texture* texture) {
    if (texture == nullptr || !HasImage(*texture)) {
        return white_;
    }
    auto [at, added] = entries_.try_emplace(texture->InstanceId());
    Entry& entry = at->second;
    if (added) {
        entry.texture = Ref<const Texture>(texture);
        glGenTextures(1, &entry.id);
    }
    // A new entry starts at version 0, which a texture's own version might equal, so `added`
    // forces the first upload.
    if (added || entry.version != texture->version()) {
        Upload(*texture, entry.id);
        entry.version = texture->version();
    }
    return entry.id;
}

void TextureCache::Sweep() {
    for (auto at = entries_.begin(); at != entries_.end();) {
        if (at->second.texture) {
            ++at;
            continue;
        }
        glDeleteTextures(1, &at->second.id);
        at = entries_.erase(at);
    }
}

}  // namespace engine::gl
