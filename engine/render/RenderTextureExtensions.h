#pragma once

#include "engine/math/Rect.h"

namespace engine {

class RenderTexture;
class Texture2D;

// `rt` read back into a new readable ARGB32 texture without mip levels, whole or the pixel
// rectangle `rect` (fractions truncated). A rectangle that runs past `rt` on an axis is logged
// and replaced by the whole of that axis. None for no `rt`. Leaves the active render target
// as it found it.
Texture2D* ConvertToTexture(RenderTexture* rt);
Texture2D* ConvertToTexture(RenderTexture* rt, Rect rect);

}  // namespace engine
