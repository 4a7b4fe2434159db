#pragma once

#include "engine/math/Color.h"
#include "engine/math/Math.h"

namespace engine {

class RenderTexture;
class Texture;

// One full-screen draw into a render texture. Per destination pixel centre uv (0..1 across the
// target), with textures sampled clamped at the edges (bilinear unless a texture's filter mode
// is Point; a missing texture reads opaque white):
//   Copy         main(uv × scale + offset); transparent black without a main texture
//   Tinted       main(uv) × tint
//   Color        tint
//   Masked       rgb = main(uv).rgb × tint.rgb, a = mask(uv).a × tint.a
//   BlendedOver  main(uv) over what the target holds: rgb by its alpha, alpha by the "over" rule
struct BlitPass {
    enum class Kind { Copy, Tinted, Color, Masked, BlendedOver };
    Kind kind = Kind::Copy;
    const Texture* main = nullptr;
    const Texture* mask = nullptr;
    Color tint = Color::White();
    Vec2 scale{1.0f};
    Vec2 offset{0.0f};
};

// Where blits run when a graphics device is present (the GL renderer installs one while it
// lives); without one they run on the CPU with the same results, within rounding.
class BlitDevice {
public:
    virtual ~BlitDevice() = default;
    // Draws `pass` into the colour buffer of `dest`, which starts from and ends in its device
    // image. False when the device cannot; the CPU draws it then.
    virtual bool Draw(const BlitPass& pass, RenderTexture& dest) = 0;
};

}  // namespace engine
