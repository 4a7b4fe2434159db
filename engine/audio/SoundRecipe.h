#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip;

// A sound rendered from a recipe: oscillators and noise with envelopes, placed at times or on a
// step pattern at a tempo. The format is described in docs/sound-recipes.md. Rendering is
// deterministic (the noise is seeded by the recipe).
struct SynthesizedSound {
    std::vector<float> samples;
    int sampleRate = 0;
    // The recipe asked for a seamless loop: notes running past the end wrap to the start.
    bool loop = false;
};

// Renders a recipe given as JSON text (comments allowed). A malformed recipe gives nothing and
// an error naming the field ("notes[1].wave: ...").
std::optional<SynthesizedSound> SynthesizeSound(std::string_view json, std::string& error);

// A new clip named after the file's stem, or null with a log line naming the file and the field.
AudioClip* LoadSoundRecipe(const std::filesystem::path& path);

}  // namespace engine
