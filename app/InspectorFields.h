#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace engine {
struct FieldDescription;
class ComponentType;
struct FieldValue;
}  // namespace engine

namespace app {

// A designer field of a live component as the inspector shows it: its value spelled as a stage
// file spells it (enumerations by name, references as {"object": path} or {"asset": name}).
struct FieldRow {
    const engine::FieldDescription* field = nullptr;
    nlohmann::ordered_json value;
    // References and arrays of them are shown, not edited: their targets live in the scene.
    bool editable = true;
};

struct ComponentRows {
    engine::Ref<engine::Component> component;
    const engine::ComponentType* type = nullptr;
    std::vector<FieldRow> fields;  // base-most type's first, as the registry lists them
};

// The object's registered components with their fields read through the registry; Transform and
// unregistered components are left out (the transform has rows of its own).
std::vector<ComponentRows> ComponentRowsOf(const engine::GameObject& object);

// The three transform values a stage file sets on an object.
enum class TransformKey { Position, Rotation, Scale };
const char* KeyName(TransformKey key);
engine::Vec3 TransformValue(const engine::Transform& transform, TransformKey key);

// Sets a field from a value spelled as in a stage file, read by the stage loader itself, so
// that kinds, enumeration names and ranges are checked exactly as a stage file's would be. An
// empty string on success; otherwise the loader's message and nothing changes.
std::string EditField(engine::Component& component, const engine::FieldDescription& field,
                      const nlohmann::ordered_json& value);
// The same for the object's local position, rotation (Euler degrees) or scale.
std::string EditTransform(engine::Transform& transform, TransformKey key,
                          const nlohmann::ordered_json& value);

// A field value spelled as a stage file spells it.
nlohmann::ordered_json StageJsonValue(const engine::FieldValue& value,
                                      const engine::FieldDescription& field);

// The object and its children as a stage file's object entry, so that it pastes into one: its
// name, tag, layer, active flag, transform and components, each only where it differs from what
// the loader assumes when a key is missing.
nlohmann::ordered_json ObjectAsStageJson(const engine::GameObject& object);

}  // namespace app
