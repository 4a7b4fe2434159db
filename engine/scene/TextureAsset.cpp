/*
 * Turns a texture entry of a stage file into a Texture2D, filled from exactly one source: an image
 * file, a solid color or a painted pattern. ParseTexture first rejects keys that do not fit the
 * chosen source, then creates the texture, sets its filter mode and hands it to the matching
 * filler. Problems found here are reported through the JsonReader, and a null result means that no
 * asset was made.
 */
#include "engine/scene/TextureAsset.h"
#include "engine/core/FileRead.h"

#include "engine/render/Texture2D.h"
#include "engine/scene/AssetReading.h"
#include "engine/scene/TexturePatternReading.h"
#include "engine/store/ContentFolder.h"

#include <fstream>
#include <iterator>
#include <memory>

namespace engine {
namespace {

// Enough for any solid fill; a larger one would only let a stage file ask for gigabytes.
constexpr int kMaxSolidSide = 2048;

constexpr std::array<std::pair<const char*, FilterMode>, 3> kFilterModes{{
    {"Point", FilterMode::Point},
    {"Bilinear", FilterMode::Bilinear},
    {"Trilinear", FilterMode::Trilinear},
}};

// Path, read and decoding failures are all reported at the 'file' value, each with the reason
// given by the step that failed.
bool LoadFile(JsonReader& at, Texture2D& texture) {
    auto relative = at.AsString();
    if (!relative) {
        return false;
    }
    std::string error;
    auto path = ContentPath(*relative, error);
    if (!path) {
        at.Error("image path " + error);
        return false;
    }
    std::string why;
    const std::optional<std::string> contents = ReadWholeFile(*path, why);
    if (!contents) {
        at.Error("cannot read the image '" + path->string() + "': " + why);
        return false;
    }
    const std::vector<std::uint8_t> bytes(contents->begin(), contents->end());
    std::string reason;
    if (!texture.LoadImage(bytes, false, &reason)) {
        at.Error("'" + path->string() + "' is not a usable PNG: " + reason);
        return false;
    }
    return true;
}

std::optional<int> Side(JsonReader& entry, std::string_view key) {
    if (!entry.Has(key)) {
        entry.Error("a solid texture needs '" + std::string(key) + "'");
        return std::nullopt;
    }
    // A missing key is reported on the entry, since there is no value to point at; a value out of
    // range is reported on the value itself.
    auto side = entry.Int(key);
    if (side && (*side < 1 || *side > kMaxSolidSide)) {
        entry.Child(key).Error("'" + std::string(key) + "' must be within 1.." +
                               std::to_string(kMaxSolidSide));
        return std::nullopt;
    }
    return side;
}

bool Fill(JsonReader& entry, Texture2D& texture) {
    JsonReader at = entry.Child("color");
    auto color = ReadColor(at);
    auto width = Side(entry, "width");
    auto height = Side(entry, "height");
    // Tested only after all three reads, so one pass can report a bad color and bad sides
    // together.
    if (!color || !width || !height) {
        return false;
    }
    texture.Reinitialize(*width, *height, TextureFormat::RGBA32, false);
    // The product cannot overflow an int, because Side caps both factors: at most 2048 * 2048 =
    // 4194304 pixels.
    texture.SetPixels(std::vector<Color>(static_cast<std::size_t>(*width * *height), *color));
    texture.Apply();
    return true;
}

std::unique_ptr<DataAsset> ParseTexture(JsonReader& entry) {
    if (!entry.ExpectObject({"type", "name", "file", "color", "width", "height", "filterMode",
                             "pattern", "size", "lanes", "stripes", "colors"})) {
        return nullptr;
    }
    const bool file = entry.Has("file");
    const bool pattern = entry.Has("pattern");
    // Counts the sources present: none gives 0 and two give 2, and both are refused.
    if (int{file} + int{entry.Has("color")} + int{pattern} != 1) {
        entry.Error("a texture has one of a 'file', a 'color' or a 'pattern'");
        return nullptr;
    }
    // Without a color the source is either a file or a pattern, so testing `file` is enough to
    // pick the message.
    if (!entry.Has("color") && (entry.Has("width") || entry.Has("height"))) {
        entry.Error(file ? "an image file brings its own size: no 'width' or 'height'"
                         : "a pattern is square: its side is 'size', not 'width' or 'height'");
        return nullptr;
    }
    // Applies to files and solid colors alike; the first key that does not belong ends the parse.
    if (!pattern) {
        for (const char* key : {"size", "lanes", "stripes", "colors"}) {
            if (entry.Has(key)) {
                entry.Child(key).Error("'" + std::string(key) + "' belongs to a 'pattern'");
                return nullptr;
            }
        }
    }
    // Held by a unique_ptr, so each early return below discards the partly set up texture.
    auto texture = std::make_unique<Texture2D>();
    if (entry.Has("filterMode")) {
        auto mode = ReadName(entry, "filterMode", kFilterModes);
        if (!mode) {
            return nullptr;
        }
        texture->SetFilterMode(*mode);
    }
    if (file) {
        JsonReader at = entry.Child("file");
        if (!LoadFile(at, *texture)) {
            return nullptr;
        }
    } else if (pattern) {
        if (!PaintTexturePattern(entry, *texture)) {
            return nullptr;
        }
    } else if (!Fill(entry, *texture)) {
        return nullptr;
    }
    return texture;
}

}  // namespace

void RegisterTextureAsset(ComponentRegistry& registry) {
    registry.AddAssetKind<Texture2D>("texture", ParseTexture);
}

}  // namespace engine
