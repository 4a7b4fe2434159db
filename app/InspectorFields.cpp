/*
 * Turns live components, fields and transforms into the JSON spelling of a stage file and back.
 * Reading goes from a field's getter through StageJsonValue, which sends references to
 * ReferenceJson and other values through ToJson and ShortFloats. Writing goes through PlanEntry:
 * the new value is wrapped in a one-object stage, the stage loader plans it, and the planned
 * literal or vector is then set on the live component or transform. ObjectAsStageJson builds on
 * the reading half to spell an object with its children, leaving out values equal to the defaults.
 */
#include "app/InspectorFields.h"

#include "app/ObjectPath.h"
#include "app/WatchValue.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/scene/StagePlan.h"

#include <fmt/format.h>

namespace app {
namespace {

using Json = nlohmann::ordered_json;

// A kind missing from this list is treated as a plain value, so a new reference kind must be added
// here: StageJsonValue would otherwise not send it to ReferenceJson, and EditField would try to
// plan it.
bool IsReference(engine::FieldKind kind) {
    switch (kind) {
        case engine::FieldKind::ObjectRef:
        case engine::FieldKind::ComponentRef:
        case engine::FieldKind::TransformRef:
        case engine::FieldKind::TemplateRef:
        case engine::FieldKind::AssetRef:
            return true;
        default:
            return false;
    }
}

// Floats spelled with the fewest digits that read back as the same float, as a designer writes
// them, rather than widened to a double's seventeen.
Json ShortFloats(Json value) {
    // 0.1f widened to a double prints as 0.10000000149011612; formatting the float gives "0.1",
    // and reading that back gives the double that prints as 0.1.
    if (value.is_number_float()) {
        return std::stod(fmt::format("{}", static_cast<float>(value.get<double>())));
    }
    // Arrays and objects are rewritten element by element, so floats nested at any depth are
    // shortened; integers, strings and null pass through unchanged.
    if (value.is_structured()) {
        for (Json& element : value) {
            element = ShortFloats(std::move(element));
        }
    }
    return value;
}

// The order of the tests matters: an asset is named before any cast to scene types, and a template
// is named by its object even when the target is one of its components. What remains is spelled by
// scene path, with the type added for a ComponentRef. An empty or dontSave target gives null.
Json ReferenceJson(const engine::Object* target, engine::FieldKind kind) {
    if (!target || target->dontSave()) {
        return nullptr;
    }
    if (kind == engine::FieldKind::AssetRef) {
        return {{"asset", target->name()}};
    }
    const engine::GameObject* object = dynamic_cast<const engine::GameObject*>(target);
    const auto* component = dynamic_cast<const engine::Component*>(target);
    if (component) {
        object = component->gameObject();
    }
    if (!object) {
        return nullptr;
    }
    if (kind == engine::FieldKind::TemplateRef) {
        return {{"template", object->name()}};
    }
    if (kind == engine::FieldKind::ComponentRef && component) {
        return {{"component", PathOf(*object)},
                {"type", engine::ComponentRegistry::Global().NameOf(typeid(*component))}};
    }
    return {{"object", PathOf(*object)}};
}

// The loader's reading of one object entry; its first error when it cannot be used.
struct PlannedEntry {
    engine::StagePlan plan;
    std::string error;
};

// Plans the entry as the sole object of a throwaway stage, which puts a single value through the
// loader's own checks. Diagnostics below Error severity do not count as a failure.
PlannedEntry PlanEntry(Json entry) {
    Json stage = {{"objects", Json::array({std::move(entry)})}};
    PlannedEntry planned{
        engine::PlanStage(stage.dump(), "inspector", engine::ComponentRegistry::Global()), {}};
    for (const engine::Diagnostic& diagnostic : planned.plan.diagnostics) {
        if (diagnostic.severity == engine::Severity::Error) {
            planned.error = diagnostic.message;
            break;
        }
    }
    return planned;
}

// Rebuilds the value a field's setter takes from what the loader planned, recursing into arrays;
// an empty planned array gives an empty Array, not a missing value.
engine::FieldValue LiteralOf(const engine::PlannedValue& value) {
    if (!value.isArray) {
        return value.literal;
    }
    engine::FieldValue::Array elements;
    elements.reserve(value.elements.size());
    for (const engine::PlannedValue& element : value.elements) {
        elements.push_back(LiteralOf(element));
    }
    return {std::move(elements)};
}

// A layer without a name is written as its number, so the entry still tells which layer it was.
Json LayerJson(int layer) {
    const std::string name = engine::Physics::LayerToName(layer);
    return name.empty() ? Json(layer) : Json(name);
}

// A field is written when its live value differs from the type's default, so an enabled component
// with untouched fields comes out as its type alone.
Json ComponentJson(const engine::Component& component, const engine::ComponentType& type) {
    Json entry = {{"type", type.name()}};
    if (!component.enabled()) {
        entry["enabled"] = false;
    }
    for (const engine::FieldDescription* field : type.AllFields()) {
        const engine::FieldValue value = field->get(component);
        if (type.DefaultValue(*field) != value) {
            entry[field->name] = StageJsonValue(value, *field);
        }
    }
    return entry;
}

}  // namespace

std::vector<ComponentRows> ComponentRowsOf(const engine::GameObject& object) {
    const engine::ComponentRegistry& registry = engine::ComponentRegistry::Global();
    std::vector<ComponentRows> out;
    for (const auto& owned : object.components()) {
        const engine::Component* component = owned.get();
        // typeid of the dereferenced pointer gives the run-time class, so the registry is asked
        // for the derived component and not for the base.
        const engine::ComponentType* type = registry.Find(typeid(*component));
        if (!type || !type->addable()) {
            continue;
        }
        ComponentRows rows{owned.get(), type, {}};
        for (const engine::FieldDescription* field : type->AllFields()) {
            rows.fields.push_back(
                {field, StageJsonValue(field->get(*component), *field), !IsReference(field->kind)});
        }
        out.push_back(std::move(rows));
    }
    return out;
}

// These keys serve both ways: ObjectAsStageJson writes them and EditTransform has the loader read
// them, so they must match the loader's spelling.
const char* KeyName(TransformKey key) {
    switch (key) {
        case TransformKey::Position:
            return "position";
        case TransformKey::Rotation:
            return "rotation";
        case TransformKey::Scale:
            return "scale";
    }
    return "";
}

engine::Vec3 TransformValue(const engine::Transform& transform, TransformKey key) {
    switch (key) {
        case TransformKey::Position:
            return transform.localPosition();
        case TransformKey::Rotation:
            return transform.localEulerAngles();
        case TransformKey::Scale:
            return transform.localScale();
    }
    return engine::Vec3(0.0f);
}

std::string EditField(engine::Component& component, const engine::FieldDescription& field,
                      const Json& value) {
    if (IsReference(field.kind)) {
        return "references are set in the stage file";
    }
    const engine::ComponentType* type = engine::ComponentRegistry::Global().Find(typeid(component));
    // Descriptions are compared by address, so a field of another component type is refused even
    // when it has the same name.
    if (!type || type->FindField(field.name) != &field) {
        return "'" + field.name + "' is not a field of this component";
    }
    PlannedEntry planned =
        PlanEntry({{"name", "Inspector"},
                   {"components", Json::array({{{"type", type->name()}, {field.name, value}}})}});
    // The field's presence in the plan decides success. The planned error is consulted after the
    // search has found nothing, and the component stays untouched until then.
    for (const engine::PlannedObject& object : planned.plan.objects) {
        for (const engine::PlannedComponent& entry : object.components) {
            if (const engine::PlannedField* read = entry.Find(field)) {
                field.set(component, LiteralOf(read->value));
                return {};
            }
        }
    }
    return planned.error.empty() ? "the value was not read" : planned.error;
}

std::string EditTransform(engine::Transform& transform, TransformKey key, const Json& value) {
    PlannedEntry planned = PlanEntry({{"name", "Inspector"}, {KeyName(key), value}});
    // Checked before the transform is touched, so a refused value leaves it as it was; the check
    // for an empty plan also guards the front() below.
    if (!planned.error.empty() || planned.plan.objects.empty()) {
        return planned.error.empty() ? "the value was not read" : planned.error;
    }
    const engine::PlannedObject& object = planned.plan.objects.front();
    switch (key) {
        case TransformKey::Position:
            transform.SetLocalPosition(object.position);
            break;
        case TransformKey::Rotation:
            transform.SetLocalEulerAngles(object.rotation);
            break;
        case TransformKey::Scale:
            transform.SetLocalScale(object.scale);
            break;
    }
    return {};
}

// An array of references keeps the element kind in its description, so the same field is passed
// down for the elements. A value that holds no object pointer is spelled as null.
Json StageJsonValue(const engine::FieldValue& value, const engine::FieldDescription& field) {
    if (IsReference(field.kind)) {
        if (const auto* elements = std::get_if<engine::FieldValue::Array>(&value.data)) {
            Json out = Json::array();
            for (const engine::FieldValue& element : *elements) {
                out.push_back(StageJsonValue(element, field));
            }
            return out;
        }
        const auto* target = std::get_if<engine::Object*>(&value.data);
        return ReferenceJson(target ? *target : nullptr, field.kind);
    }
    return ShortFloats(ToJson(FromField(value, field)));
}

Json ObjectAsStageJson(const engine::GameObject& object) {
    Json entry = {{"name", object.name()}};
    if (!object.CompareTag("Untagged")) {
        entry["tag"] = object.tag();
    }
    if (object.layer() != 0) {
        entry["layer"] = LayerJson(object.layer());
    }
    if (!object.activeSelf()) {
        entry["active"] = false;
    }
    const engine::Transform& transform = *object.transform();
    // The values at which a key is left out. An object at the origin, unrotated and scaled to (2,
    // 1, 1), gets just "scale": [2.0, 1.0, 1.0].
    const std::pair<TransformKey, engine::Vec3> defaults[] = {
        {TransformKey::Position, engine::Vec3(0.0f)},
        {TransformKey::Rotation, engine::Vec3(0.0f)},
        {TransformKey::Scale, engine::Vec3(1.0f)}};
    for (const auto& [key, unset] : defaults) {
        const engine::Vec3 v = TransformValue(transform, key);
        if (v != unset) {
            entry[KeyName(key)] = ShortFloats(Json::array({v.x, v.y, v.z}));
        }
    }
    Json components = Json::array();
    for (const ComponentRows& rows : ComponentRowsOf(object)) {
        if (!rows.component->dontSave()) {
            components.push_back(ComponentJson(*rows.component, *rows.type));
        }
    }
    if (!components.empty()) {
        entry["components"] = std::move(components);
    }
    Json children = Json::array();
    // Children are nested as whole entries by recursion, in the transform's order, so the JSON is
    // as deep as the hierarchy.
    for (const engine::Transform* child : transform.children()) {
        children.push_back(ObjectAsStageJson(*child->gameObject()));
    }
    if (!children.empty()) {
        entry["children"] = std::move(children);
    }
    return entry;
}

}  // namespace app
