#pragma once

#include "engine/math/Math.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <variant>
#include <vector>

namespace engine {
struct FieldDescription;
struct FieldValue;
}  // namespace engine

namespace app {

// A watched value as a trace shows it. Unlike a FieldValue it stands on its own: enumerations
// are already names, references the path of their object (or an asset's name), and it may hold
// named members (a component's fields, an animator's parameters). Colours are Vec4 (r, g, b, a).
// The empty alternative stands for "nothing": an empty reference, no material, no state.
struct WatchMember;

struct WatchValue {
    using Array = std::vector<WatchValue>;
    // In a fixed order, so that traces repeat byte for byte.
    using Members = std::vector<WatchMember>;
    std::variant<std::monostate, bool, int, float, std::string, engine::Vec2, engine::Vec3,
                 engine::Vec4, Array, Members>
        data;

    bool empty() const { return std::holds_alternative<std::monostate>(data); }
    bool operator==(const WatchValue&) const = default;
};

struct WatchMember {
    std::string name;
    WatchValue value;

    bool operator==(const WatchMember&) const = default;
};

// A designer field's value as read through its description: enumerations (and flag sets) by
// name, a value without a name by its number; references by the path of their object.
WatchValue FromField(const engine::FieldValue& value, const engine::FieldDescription& field);

// The JSON form of a value (floats as the trace writes every number: the float widened to a
// double); none is null, members an object.
nlohmann::ordered_json ToJson(const WatchValue& value);

// ToJson as compact text.
std::string ToJsonText(const WatchValue& value);

}  // namespace app
