#pragma once

#include "engine/math/Color.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/scene/JsonReader.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

// Reading helpers shared by the asset-kind parsers; each reports its problems at the value read.

// The value named at `key`, one of `names`; none (and an error listing them) for another name.
template <class Value, std::size_t N>
std::optional<Value> ReadName(JsonReader& entry, std::string_view key,
                              const std::array<std::pair<const char*, Value>, N>& names) {
    auto name = entry.String(key);
    if (!name) {
        return std::nullopt;
    }
    std::string known;
    for (const auto& [candidate, value] : names) {
        if (*name == candidate) {
            return value;
        }
        known += (known.empty() ? "" : ", ") + std::string(candidate);
    }
    entry.Child(key).Error("unknown " + std::string(key) + " '" + *name + "' (one of " + known +
                           ")");
    return std::nullopt;
}

// Calls `read` for each element of the array at `key`, if there is one.
template <class Read>
void ForEach(JsonReader& reader, std::string_view key, Read read) {
    if (!reader.Has(key)) {
        return;
    }
    JsonReader list = reader.Child(key);
    if (!list.ExpectArray()) {
        return;
    }
    for (std::size_t i = 0; i < list.value().size(); ++i) {
        JsonReader entry = list.Element(i);
        read(entry);
    }
}

// [r, g, b, a] or "#RRGGBBAA".
std::optional<Color> ReadColor(JsonReader& value);
std::optional<Vec2> ReadVector2(JsonReader& value);

// An array of the names of `table`'s values, OR-ed together.
std::optional<int> ReadFlags(JsonReader& value, const EnumTable& table);

// {"asset": "Name"} naming an earlier asset of type T, or null (none, read as nullptr).
// `kind` names T in messages.
template <class T>
std::optional<T*> ReadAssetReference(JsonReader& value, const AssetLookup& earlier,
                                     std::string_view kind) {
    if (value.value().is_null()) {
        return static_cast<T*>(nullptr);
    }
    if (!value.ExpectObject({"asset"})) {
        return std::nullopt;
    }
    if (!value.Has("asset")) {
        value.Error("expected {\"asset\": \"Name\"}");
        return std::nullopt;
    }
    auto name = value.String("asset");
    if (!name) {
        return std::nullopt;
    }
    DataAsset* asset = earlier(*name);
    if (!asset) {
        value.Child("asset").Error("dangling reference: no asset '" + *name +
                                   "' before this one in the file (or it has errors)");
        return std::nullopt;
    }
    T* typed = dynamic_cast<T*>(asset);
    if (!typed) {
        value.Child("asset").Error("asset '" + *name + "' is not a " + std::string(kind));
        return std::nullopt;
    }
    return typed;
}

}  // namespace engine
