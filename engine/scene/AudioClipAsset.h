#pragma once

namespace engine {

class ComponentRegistry;

// Registers the "sound" asset kind of stage files: an AudioClip rendered from a sound recipe
// (docs/sound-recipes.md), given inline or as a file in the content folder:
//   {"type": "sound", "name": "Hit", "recipe": {"notes": [{"wave": "noise", "at": 0}]}}
//   {"type": "sound", "name": "Hit", "recipe": "sounds/hit.json"}
// A recipe path must be relative and stay inside the content folder (no "..").
void RegisterAudioClipAsset(ComponentRegistry& registry);

}  // namespace engine
