#pragma once

#include "engine/math/Math.h"

namespace engine {

class BlitDevice;
class Material;
struct BlitPass;
class RenderTexture;
class Texture;

// Full-screen copies ("blits") into a render texture: on the installed BlitDevice (the GPU) when
// there is one, otherwise on the CPU, so that they work without a display. Destination pixel centre
// u (0..1 across the target) samples the source at u × scale + offset on each axis, bilinearly and
// clamped at the edges.
//
// Like the engine's graphics device, a blit leaves `dest` as the active render texture. A blit
// to no destination (the screen) draws nothing headless and says so on the log.
class Graphics {
public:
    // Copies `source` over `dest`, resampled to its size. No source clears to transparent black.
    static void Blit(const Texture* source, RenderTexture* dest);
    static void Blit(const Texture* source, RenderTexture* dest, const Vec2& scale,
                     const Vec2& offset);
    // Draws through the material's shader (see Shader for what each computes). `source`, when
    // given, stands in for the material's "_MainTex"; with none the material's own textures
    // supply the image. Untextured slots read opaque white.
    static void Blit(const Texture* source, RenderTexture* dest, const Material& material);
    // The draw every Blit comes down to (see BlitPass for what each kind computes).
    static void Blit(const BlitPass& pass, RenderTexture* dest);

    // The device blits run on; none (the default) runs them on the CPU. The installer keeps it
    // alive while installed and uninstalls it before it goes.
    static BlitDevice* device();
    static void SetDevice(BlitDevice* device);
};

}  // namespace engine
