/*
 * Builds an AudioClip from a stage-file entry whose recipe is an inline object or a path to a
 * file. Both forms are reduced to recipe text first, so one synthesis call serves them, and the
 * samples it returns are moved into the clip. A failure records an error on the entry or on its
 * recipe and yields null.
 */
#include "engine/scene/AudioClipAsset.h"
#include "engine/core/FileRead.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundRecipe.h"
#include "engine/scene/AssetReading.h"
#include "engine/store/ContentFolder.h"

#include <fstream>
#include <memory>
#include <sstream>

namespace engine {
namespace {

std::unique_ptr<DataAsset> ParseSound(JsonReader& entry) {
    // Unknown keys are reported without stopping the parse; only an entry that is not an object
    // ends it here.
    if (!entry.ExpectObject({"type", "name", "recipe"})) {
        return nullptr;
    }
    if (!entry.Has("recipe")) {
        entry.Error("missing 'recipe' (an inline recipe or a file in the content folder)");
        return nullptr;
    }
    JsonReader recipe = entry.Child("recipe");
    std::string text;
    // Prefixes synthesis errors, so the reader can tell an inline recipe from a file, whose path
    // replaces this text.
    std::string source = "the inline recipe";
    if (recipe.value().is_string()) {
        std::string error;
        auto path = ContentPath(recipe.value().get<std::string>(), error);
        if (!path) {
            recipe.Error("recipe path " + error);
            return nullptr;
        }
        std::string why;
        std::optional<std::string> contents = ReadWholeFile(*path, why);
        if (!contents) {
            recipe.Error("cannot read the recipe '" + path->string() + "': " + why);
            return nullptr;
        }
        text = std::move(*contents);
        source = path->string();
    } else if (recipe.value().is_object()) {
        text = recipe.value().dump();
    } else {
        recipe.Error(std::string("expected a recipe object or a file path, got ") +
                     JsonReader::Describe(recipe.value()));
        return nullptr;
    }
    std::string error;
    std::optional<SynthesizedSound> sound = SynthesizeSound(text, error);
    if (!sound) {
        recipe.Error(source + ": " + error);
        return nullptr;
    }
    auto clip = std::make_unique<AudioClip>();
    clip->SetData(std::move(sound->samples), sound->sampleRate);
    return clip;
}

}  // namespace

void RegisterAudioClipAsset(ComponentRegistry& registry) {
    registry.AddAssetKind<AudioClip>("sound", ParseSound);
}

}  // namespace engine
