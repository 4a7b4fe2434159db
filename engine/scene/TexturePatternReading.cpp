/*
 * Turns one JSON texture entry into a painted texture. The pattern's name selects a struct of
 * markings that starts with its own defaults, the entry's keys then overwrite fields of that
 * struct through references and pointers, and the struct is painted only when no key was refused.
 * The helpers return false on failure, and the caller keeps going after one, so that a single pass
 * can report several mistakes in the same entry.
 */
#include "engine/scene/TexturePatternReading.h"

#include "engine/render/Texture2D.h"
#include "engine/render/TexturePatterns.h"
#include "engine/scene/AssetReading.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {

enum class Pattern { Road, Checker, Stripes };

// A new pattern needs a row here, a larger array size and a case in PaintTexturePattern; without
// the case its name would be accepted and then fail at the final return with no message.
constexpr std::array<std::pair<const char*, Pattern>, 3> kPatterns{{
    {"road", Pattern::Road},
    {"checker", Pattern::Checker},
    {"stripes", Pattern::Stripes},
}};

struct ColorSlot {
    const char* name;
    Color* target;
};

// The integer at `key`, when given, within min..max.
bool ReadCount(JsonReader& entry, std::string_view key, int min, int max, int& out) {
    // A missing key is a success that leaves `out` alone, so whatever the caller put there
    // beforehand is the default. An out-of-range number also leaves it unchanged.
    if (!entry.Has(key)) {
        return true;
    }
    auto count = entry.Int(key);
    if (!count) {
        return false;
    }
    if (*count < min || *count > max) {
        entry.Child(key).Error("'" + std::string(key) + "' must be within " + std::to_string(min) +
                               ".." + std::to_string(max));
        return false;
    }
    out = *count;
    return true;
}

// Writes each colour to its target as soon as it is read, so a failure can leave some targets
// changed and others not. That does no harm because the caller paints nothing after a false
// result.
bool ReadColors(JsonReader& entry, const std::vector<ColorSlot>& slots) {
    if (!entry.Has("colors")) {
        return true;
    }
    JsonReader colors = entry.Child("colors");
    if (!colors.value().is_object()) {
        colors.Error(std::string("expected an object of colours, got ") +
                     JsonReader::Describe(colors.value()));
        return false;
    }
    bool ok = true;
    for (const auto& [name, value] : colors.value().items()) {
        JsonReader at = colors.Child(name);
        const ColorSlot* slot = nullptr;
        // The names are collected in the same pass as the search, which is why the loop runs on
        // after a match. For a checker the finished list reads "first, second".
        std::string known;
        for (const ColorSlot& candidate : slots) {
            if (name == candidate.name) {
                slot = &candidate;
            }
            known += known.empty() ? "" : ", ";
            known += candidate.name;
        }
        if (!slot) {
            std::string message = "unknown colour '" + name;
            message += "' of this pattern (one of " + known + ")";
            at.Error(std::move(message));
            ok = false;
        } else if (auto color = ReadColor(at)) {
            *slot->target = *color;
        } else {
            ok = false;
        }
    }
    return ok;
}

// A count key given to a pattern that has none of that name.
bool RefuseForeign(JsonReader& entry, std::string_view key, std::string_view owner) {
    // The key's presence alone is the error; its value is never looked at.
    if (!entry.Has(key)) {
        return true;
    }
    entry.Child(key).Error("'" + std::string(key) + "' belongs to the " + std::string(owner) +
                           " pattern");
    return false;
}

}  // namespace

bool PaintTexturePattern(JsonReader& entry, Texture2D& texture) {
    auto pattern = ReadName(entry, "pattern", kPatterns);
    if (!pattern) {
        return false;
    }
    // The default side depends on the pattern, 256 pixels for a road and 64 for the others, and
    // must be set before ReadCount, which replaces it only with a number in range.
    int size = *pattern == Pattern::Road ? 256 : 64;
    bool ok = ReadCount(entry, "size", patterns::kMinSize, patterns::kMaxSize, size);
    switch (*pattern) {
        case Pattern::Road: {
            patterns::RoadMarkings road;
            // The call stands to the left of `&& ok` so that it runs even when `ok` is already
            // false. Swapped round, a bad size would hide a bad lane count and every later error.
            ok = ReadCount(entry, "lanes", 1, patterns::RoadMarkings::kMaxLanes, road.lanes) && ok;
            ok = RefuseForeign(entry, "stripes", "stripes") && ok;
            ok = ReadColors(entry, {{"surface", &road.surface},
                                    {"kerb", &road.kerb},
                                    {"kerbAlternate", &road.kerbAlternate},
                                    {"line", &road.line},
                                    {"laneMark", &road.laneMark},
                                    {"chevron", &road.chevron}}) &&
                 ok;
            if (ok) {
                patterns::Paint(texture, road, size);
            }
            return ok;
        }
        case Pattern::Checker: {
            patterns::Checker checker;
            ok = RefuseForeign(entry, "lanes", "road") && ok;
            ok = RefuseForeign(entry, "stripes", "stripes") && ok;
            ok = ReadColors(entry, {{"first", &checker.first}, {"second", &checker.second}}) && ok;
            if (ok) {
                patterns::Paint(texture, checker, size);
            }
            return ok;
        }
        case Pattern::Stripes: {
            patterns::WarningStripes stripes;
            ok = ReadCount(entry, "stripes", 1, patterns::WarningStripes::kMaxStripes,
                           stripes.stripes) &&
                 ok;
            ok = RefuseForeign(entry, "lanes", "road") && ok;
            ok = ReadColors(entry, {{"first", &stripes.first}, {"second", &stripes.second}}) && ok;
            if (ok) {
                patterns::Paint(texture, stripes, size);
            }
            return ok;
        }
    }
    // Each case above returns, so only a value outside the three enumerators gets here.
    return false;
}

}  // namespace engine
