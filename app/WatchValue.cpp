/*
 * Converts field values into self-contained watch values and these into JSON. FromField and ToJson
 * each visit the held variant and call themselves for nested elements, so nested arrays and
 * members need no extra code. Enumerations and references turn into text on the way in, which
 * means ToJson needs neither the field description nor the live objects.
 */
#include "app/WatchValue.h"

#include "app/ObjectPath.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/ComponentRegistry.h"

#include <nlohmann/json.hpp>

namespace app {
namespace {

using Json = nlohmann::ordered_json;

// An enumeration reads as a string either way, so that its kind never changes with its value.
std::string EnumName(const engine::EnumTable* table, int value) {
    // The first entry with the value wins where names share one; a value of 7 without an entry, or
    // without a table, reads as "7".
    if (table) {
        for (const auto& [name, entry] : table->entries()) {
            if (entry == value) {
                return name;
            }
        }
    }
    return std::to_string(value);
}

WatchValue FromReference(const engine::Object* object) {
    if (!object) {
        return {};
    }
    if (const auto* gameObject = dynamic_cast<const engine::GameObject*>(object)) {
        return {PathOf(*gameObject)};
    }
    // A component reads as the path of its object, so references to two components of one object
    // look the same.
    if (const auto* component = dynamic_cast<const engine::Component*>(object)) {
        return {PathOf(*component->gameObject())};
    }
    return {object->name()};
}

}  // namespace

WatchValue FromField(const engine::FieldValue& value, const engine::FieldDescription& field) {
    return std::visit(
        [&field](const auto& held) -> WatchValue {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, engine::FieldValue::Array>) {
                WatchValue::Array elements;
                elements.reserve(held.size());
                for (const engine::FieldValue& element : held) {
                    // The array's own description is passed on, so enum elements get their names
                    // from its table.
                    elements.push_back(FromField(element, field));
                }
                return {std::move(elements)};
            } else if constexpr (std::is_same_v<T, engine::Object*>) {
                return FromReference(held);
            } else if constexpr (std::is_same_v<T, int>) {
                // Enums arrive as plain ints, so only the field's kind tells them from numbers.
                if (field.kind == engine::FieldKind::Enum) {
                    return {EnumName(field.enumTable, held)};
                }
                return {held};
            } else {
                return {held};
            }
        },
        value.data);
}

Json ToJson(const WatchValue& value) {
    return std::visit(
        [](const auto& held) -> Json {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return nullptr;
            } else if constexpr (std::is_same_v<T, engine::Vec2>) {
                return Json::array({held.x, held.y});
            } else if constexpr (std::is_same_v<T, engine::Vec3>) {
                return Json::array({held.x, held.y, held.z});
            } else if constexpr (std::is_same_v<T, engine::Vec4>) {
                return Json::array({held.x, held.y, held.z, held.w});
            } else if constexpr (std::is_same_v<T, WatchValue::Array>) {
                Json out = Json::array();
                for (const WatchValue& element : held) {
                    out.push_back(ToJson(element));
                }
                return out;
            } else if constexpr (std::is_same_v<T, WatchValue::Members>) {
                Json out = Json::object();
                for (const WatchMember& member : held) {
                    // ordered_json keeps insertion order, so the members appear as listed.
                    out[member.name] = ToJson(member.value);
                }
                return out;
            } else {
                return held;
            }
        },
        value.data);
}

std::string ToJsonText(const WatchValue& value) {
    // Indent -1 gives one line. The replace handler puts U+FFFD in place of invalid UTF-8, where
    // the default would throw.
    return ToJson(value).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace app
