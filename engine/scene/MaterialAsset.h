#pragma once

namespace engine {

class ComponentRegistry;

// Registers the "material" asset kind of stage files (after RegisterRenderer, whose HideFlags
// names it reads):
//   {"type": "material", "name": "Road", "shader": "Unlit/Texture", "color": "#FFFFFFFF",
//    "colors": {"_BaseColor": [1, 0, 0, 1]}, "floats": {"_Glossiness": 0.5},
//    "textures": {"_MainTex": {"asset": "Asphalt"}}, "mainTextureScale": [1, 4],
//    "mainTextureOffset": [0, 0], "hideFlags": ["DontSave"]}
// Textures name texture assets listed earlier in the file.
void RegisterMaterialAsset(ComponentRegistry& registry);

}  // namespace engine
