#pragma once

#include "engine/render/Texture.h"

#include <cstdint>
#include <span>

namespace engine {

enum class RenderTextureFormat { ARGB32, Default, DefaultHDR, Depth };

// An off-screen render target. Headless, its colour buffer is the device image of Texture, filled
// by blits (Graphics::Blit) and read back by Texture2D::ReadPixels while it is active.
//
// Temporaries come from a pool: GetTemporary hands out a released texture of the same size,
// depth and format when there is one. Released temporaries are kept for reuse until the end of
// the runtime's data assets.
class RenderTexture : public Texture {
public:
    // A new render texture (owned by the data assets) with a cleared colour buffer.
    static RenderTexture* Create(int width, int height, int depth = 0,
                                 RenderTextureFormat format = RenderTextureFormat::Default);

    static RenderTexture* GetTemporary(int width, int height, int depth = 0,
                                       RenderTextureFormat format = RenderTextureFormat::Default);
    // Returns a temporary to the pool; anything else is refused with a log line.
    static void ReleaseTemporary(RenderTexture* texture);

    // The render target that draws and reads go to; none means the screen.
    static RenderTexture* active();
    static void SetActive(RenderTexture* texture);

    int depth() const { return depth_; }
    RenderTextureFormat format() const { return format_; }

    // Frees the colour buffer but keeps the settings; the next draw makes a cleared one.
    void Release();
    bool IsCreated() const { return !device_.empty() || width_ == 0 || height_ == 0; }
    // Makes a cleared colour buffer if it was released.
    void EnsureCreated();

    // Fills the colour buffer (the clear a camera or the game does before drawing).
    void Clear(const Color& color);
    // Writes one pixel of the colour buffer; out-of-range pixels are ignored. Used by the blit.
    void WritePixel(int x, int y, const Color& color);
    // The whole colour buffer (made if released), RGBA8 bottom row first, for a device that
    // draws it elsewhere and writes it back; counts as a change.
    std::span<std::uint8_t> WritableColorBuffer();

private:
    int depth_ = 0;
    RenderTextureFormat format_ = RenderTextureFormat::Default;
    bool temporary_ = false;
    bool inUse_ = false;
};

}  // namespace engine
