#pragma once

namespace engine {

class Texture;
class Texture2D;

// Any texture (an image, a render target) copied through a blit into a new readable RGBA32
// texture of its size without mip levels; none for no texture. Leaves the active render target
// as it found it and releases its temporary.
Texture2D* ToTexture2D(const Texture* texture);

}  // namespace engine
