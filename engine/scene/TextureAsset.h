#pragma once

namespace engine {

class ComponentRegistry;

// Registers the "texture" asset kind of stage files: a Texture2D from a PNG file in the content
// folder, of one colour, or painted with a pattern (see TexturePatternReading.h),
//   {"type": "texture", "name": "Asphalt", "file": "textures/asphalt.png", "filterMode": "Point"}
//   {"type": "texture", "name": "White", "color": "#FFFFFFFF", "width": 4, "height": 4}
//   {"type": "texture", "name": "Road", "pattern": "road", "lanes": 2, "filterMode": "Trilinear"}
// A file path must be relative and stay inside the content folder (no ".."); a solid texture is
// at most 2048 pixels on a side.
void RegisterTextureAsset(ComponentRegistry& registry);

}  // namespace engine
