/*
 * Turns single JSON values into colours, vectors and flag masks for the asset parsers. A value of
 * the wrong shape gives an empty optional after an error has been recorded against it, so a caller
 * can carry on and collect further findings.
 */
#include "engine/scene/AssetReading.h"

namespace engine {

std::optional<Color> ReadColor(JsonReader& value) {
    if (value.value().is_string()) {
        auto color = ParseHexColor(value.value().get<std::string>());
        if (!color) {
            value.Error("colours are \"#RRGGBBAA\" or [r, g, b, a], got \"" +
                        value.value().get<std::string>() + "\"");
            return std::nullopt;
        }
        return Color(*color);
    }
    // The array form takes plain floats, with no check here that they lie in 0..1.
    auto numbers = value.AsNumbers(4);
    if (!numbers) {
        return std::nullopt;
    }
    return Color((*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3]);
}

std::optional<Vec2> ReadVector2(JsonReader& value) {
    auto numbers = value.AsNumbers(2);
    if (!numbers) {
        return std::nullopt;
    }
    return Vec2((*numbers)[0], (*numbers)[1]);
}

std::optional<int> ReadFlags(JsonReader& value, const EnumTable& table) {
    if (!value.ExpectArray()) {
        return std::nullopt;
    }
    int bits = 0;
    bool ok = true;
    // A bad name does not stop the loop, so one pass reports all wrong elements, but it voids the
    // whole mask. An empty array is valid and gives 0.
    for (std::size_t i = 0; i < value.value().size(); ++i) {
        JsonReader element = value.Element(i);
        auto name = element.AsString();
        if (!name) {
            ok = false;
            continue;
        }
        auto flag = table.ValueOf(*name);
        if (!flag) {
            element.Error("unknown " + table.name() + " value '" + *name + "'");
            ok = false;
            continue;
        }
        bits |= *flag;
    }
    return ok ? std::optional<int>(bits) : std::nullopt;
}

}  // namespace engine
