#pragma once

#include "engine/scene/JsonReader.h"

namespace engine {

class Texture2D;

// Paints `texture` with the pattern a texture entry names (see engine/render/TexturePatterns.h),
// reading its keys: `pattern` ("road", "checker" or "stripes"), `size` (pixels on a side), the
// pattern's count (`lanes` of a road, `stripes` of the stripes) and `colors` (an object of the
// pattern's colour names). A key that belongs to another pattern, an unknown colour name or a
// number out of range is an error at its path; false after any error.
bool PaintTexturePattern(JsonReader& entry, Texture2D& texture);

}  // namespace engine
