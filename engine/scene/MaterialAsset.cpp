/*
 * Turns a material entry of a stage file into a Material and registers that parser with the
 * component registry. The registry calls the parser with a reader on the entry and a lookup of the
 * assets read before it. The parser sets what it can read and leaves problems to the reader's
 * error reports. The HideFlags names must be in the registry first, because they are looked up
 * once at registration and used by later parses.
 */
#include "engine/scene/MaterialAsset.h"

#include "engine/render/HideFlags.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/scene/AssetReading.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace engine {
namespace {

// Calls `read(property, value)` for each member of the object at `key`, if there is one.
template <class Read>
void ForEachProperty(JsonReader& entry, std::string_view key, Read read) {
    if (!entry.Has(key)) {
        return;
    }
    JsonReader properties = entry.Child(key);
    // Property names are the shader's to choose: any key is one.
    if (!properties.value().is_object()) {
        // The error lands on the child reader, so its path points at this key and not at the whole
        // entry.
        properties.Error(std::string("expected an object of properties, got ") +
                         JsonReader::Describe(properties.value()));
        return;
    }
    for (const auto& [property, value] : properties.value().items()) {
        JsonReader at = properties.Child(property);
        read(property, at);
    }
}

// Returns null when the entry fails the key check. A bad value further down is skipped and the
// material is still returned, so one pass can report several mistakes; whether the stage loads is
// decided by the reported errors, not by this result.
std::unique_ptr<DataAsset> ParseMaterial(JsonReader& entry, const AssetLookup& earlier,
                                         const EnumTable& hideFlags) {
    if (!entry.ExpectObject({"type", "name", "shader", "color", "colors", "textures", "floats",
                             "mainTextureScale", "mainTextureOffset", "hideFlags"})) {
        return nullptr;
    }
    auto material = std::make_unique<Material>();
    // Set before "color" is read, so a material whose colour is left out or unreadable stays
    // white.
    material->SetColor(Color::White());
    if (auto shaderName = entry.String("shader")) {
        const Shader* shader = Shader::Find(*shaderName);
        if (!shader) {
            // The error goes to the "shader" key, and the null shader is still set below; a
            // missing key skips both.
            entry.Child("shader").Error("unknown shader '" + *shaderName + "'");
        }
        material->SetShader(shader);
    }
    if (entry.Has("color")) {
        JsonReader at = entry.Child("color");
        if (auto color = ReadColor(at)) {
            material->SetColor(*color);
        }
    }
    ForEachProperty(entry, "colors", [&](const std::string& property, JsonReader& at) {
        if (auto color = ReadColor(at)) {
            material->SetColor(property, *color);
        }
    });
    ForEachProperty(entry, "floats", [&](const std::string& property, JsonReader& at) {
        if (auto number = at.AsFloat()) {
            material->SetFloat(property, *number);
        }
    });
    ForEachProperty(entry, "textures", [&](const std::string& property, JsonReader& at) {
        if (auto texture = ReadAssetReference<Texture>(at, earlier, "texture")) {
            material->SetTexture(property, *texture);
        }
    });
    if (entry.Has("mainTextureScale")) {
        JsonReader at = entry.Child("mainTextureScale");
        if (auto scale = ReadVector2(at)) {
            material->SetMainTextureScale(*scale);
        }
    }
    if (entry.Has("mainTextureOffset")) {
        JsonReader at = entry.Child("mainTextureOffset");
        if (auto offset = ReadVector2(at)) {
            material->SetMainTextureOffset(*offset);
        }
    }
    if (entry.Has("hideFlags")) {
        JsonReader at = entry.Child("hideFlags");
        if (auto flags = ReadFlags(at, hideFlags)) {
            material->SetHideFlags(static_cast<HideFlags>(*flags));
        }
    }
    return material;
}

}  // namespace

void RegisterMaterialAsset(ComponentRegistry& registry) {
    // The lambda below keeps this pointer, so the table must stay in place for as long as the
    // registry can call the parser.
    const EnumTable* hideFlags = registry.FindEnum(std::type_index(typeid(HideFlags)));
    if (!hideFlags) {
        throw std::logic_error("register the renderer (its HideFlags names) before materials");
    }
    registry.AddAssetKind<Material>("material",
                                    [hideFlags](JsonReader& entry, const AssetLookup& earlier) {
                                        return ParseMaterial(entry, earlier, *hideFlags);
                                    });
}

}  // namespace engine
