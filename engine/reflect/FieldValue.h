#pragma once

#include "engine/core/Object.h"
#include "engine/math/Math.h"

#include <string>
#include <variant>
#include <vector>

namespace engine {

// What a designer field holds. Colours (engine::Color) travel as Vec4 values; stage files may
// also spell them "#RRGGBBAA". Template references are object references that must name a
// template.
enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Vec2,
    Vec3,
    Vec4,
    Color,
    Enum,
    ObjectRef,
    ComponentRef,
    TransformRef,
    TemplateRef,
    AssetRef,
};

const char* ToString(FieldKind kind);

// A designer value in transit between a stage file, a component and its copy. Enumerations travel
// as their underlying int; references as raw pointers, valid only for the duration of a call
// (null is an empty reference).
struct FieldValue {
    using Array = std::vector<FieldValue>;
    std::variant<bool, int, float, std::string, Vec2, Vec3, Vec4, Object*, Array> data;

    bool operator==(const FieldValue&) const = default;
};

}  // namespace engine
