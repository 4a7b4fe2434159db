/*
 * Stores what registration adds and answers lookups on it by name, by C++ type or by category. A
 * type can only be added after its base, so each base pointer leads to an earlier entry and the
 * walks up the chain end at a null base. Lookups are linear scans in registration order, apart
 * from enumerations and modules, which have keyed containers. Registration reports mistakes by
 * throwing, while a failed lookup gives null, an empty optional or a fallback text.
 */
#include "engine/reflect/ComponentRegistry.h"

#include <algorithm>

namespace engine {

namespace detail {

FieldValue FlagsToValue(const EnumTable& table, int bits) {
    // Each set bit is named once, by the first registered value that covers it and nothing
    // outside the set, so that reading the names back gives the same bits.
    FieldValue::Array names;
    int covered = 0;
    for (const auto& [name, value] : table.entries()) {
        // With entries 1, 2 and 3 in that order, bits 3 gives 1 and 2, and the entry 3 is skipped
        // as already covered; were 3 listed first, it alone would be given. A zero entry is not
        // listed, so no flags gives an empty array.
        if (value != 0 && (bits & value) == value && (covered & value) != value) {
            // The element holds the flag's int rather than its text, which is what FlagsFromValue
            // looks for.
            names.push_back(FieldValue{value});
            covered |= value;
        }
    }
    return FieldValue{std::move(names)};
}

// ORs the ints of the array together, so order and repeats don't matter. A value that isn't an
// array gives 0, and elements that aren't ints are passed over.
int FlagsFromValue(const FieldValue& value) {
    int bits = 0;
    if (const auto* names = std::get_if<FieldValue::Array>(&value.data)) {
        for (const FieldValue& name : *names) {
            if (const int* flag = std::get_if<int>(&name.data)) {
                bits |= *flag;
            }
        }
    }
    return bits;
}

}  // namespace detail

const char* ToString(FieldKind kind) {
    switch (kind) {
        case FieldKind::Bool:
            return "bool";
        case FieldKind::Int:
            return "int";
        case FieldKind::Float:
            return "float";
        case FieldKind::String:
            return "string";
        case FieldKind::Vec2:
            return "Vec2";
        case FieldKind::Vec3:
            return "Vec3";
        case FieldKind::Vec4:
            return "Vec4";
        case FieldKind::Color:
            return "colour";
        case FieldKind::Enum:
            return "enumeration";
        case FieldKind::ObjectRef:
            return "object reference";
        case FieldKind::ComponentRef:
            return "component reference";
        case FieldKind::TransformRef:
            return "transform reference";
        case FieldKind::TemplateRef:
            return "template reference";
        case FieldKind::AssetRef:
            return "asset reference";
    }
    // Reached only by a value outside the cases above; with no default label, compilers can warn
    // when an enumerator has no case.
    return "?";
}

// An empty result means an unknown name, which callers must keep apart from a known name whose
// value is 0.
std::optional<int> EnumTable::ValueOf(std::string_view name) const {
    for (const auto& [entryName, value] : entries_) {
        if (entryName == name) {
            return value;
        }
    }
    return std::nullopt;
}

// Recurses to the base before adding its own fields. The pointers lead into each type's fields_
// vector, so registering another field on one of those types may invalidate them.
std::vector<const FieldDescription*> ComponentType::AllFields() const {
    std::vector<const FieldDescription*> out;
    if (base_) {
        out = base_->AllFields();
    }
    for (const FieldDescription& field : fields_) {
        out.push_back(&field);
    }
    return out;
}

// Searches this type before its bases. Append relies on the inherited part to refuse a field name
// that a base already uses.
const FieldDescription* ComponentType::FindField(std::string_view name) const {
    for (const ComponentType* at = this; at; at = at->base_) {
        for (const FieldDescription& field : at->fields_) {
            if (field.name == name) {
                return &field;
            }
        }
    }
    return nullptr;
}

bool ComponentType::IsA(const ComponentType& other) const {
    for (const ComponentType* at = this; at; at = at->base_) {
        // Compares addresses, so both types must come from the same registry.
        if (at == &other) {
            return true;
        }
    }
    return false;
}

bool ComponentType::InCategory(std::string_view category) const {
    for (const ComponentType* at = this; at; at = at->base_) {
        if (std::find(at->categories_.begin(), at->categories_.end(), category) !=
            at->categories_.end()) {
            return true;
        }
    }
    return false;
}

// Own marks come first here, then the bases', the reverse of the order in AllFields.
std::vector<ComponentRequirement> ComponentType::Requirements() const {
    std::vector<ComponentRequirement> out;
    for (const ComponentType* at = this; at; at = at->base_) {
        out.insert(out.end(), at->requirements_.begin(), at->requirements_.end());
    }
    return out;
}

std::unique_ptr<Component> ComponentType::Create() const {
    return factory_ ? factory_() : nullptr;
}

// The first call fills the mutable prototype_ although the method is const, so it is not a pure
// read. Without a factory it stays null.
const Component* ComponentType::Prototype() const {
    if (!prototype_ && factory_) {
        prototype_ = factory_();
    }
    return prototype_.get();
}

// The field must belong to this type or one of its bases, because its getter casts the prototype
// to the declaring type without a check.
std::optional<FieldValue> ComponentType::DefaultValue(const FieldDescription& field) const {
    const Component* prototype = Prototype();
    if (!prototype) {
        return std::nullopt;
    }
    return field.get(*prototype);
}

ComponentRegistry& ComponentRegistry::Global() {
    static ComponentRegistry registry;
    return registry;
}

ComponentType& ComponentRegistry::AddType(std::string name, std::type_index type,
                                          std::type_index base) {
    // Runs before anything is stored, so a refused type leaves the registry as it was.
    if (name.empty() || Find(name) || Find(type)) {
        throw std::logic_error("component type '" + name + "' is registered twice or unnamed");
    }
    const ComponentType* baseType = nullptr;
    // A direct child of Component keeps a null base.
    if (base != std::type_index(typeid(Component))) {
        baseType = Find(base);
        if (!baseType) {
            throw std::logic_error("component type '" + name + "': register its base first");
        }
    }
    // The constructor is private to the registry and its friends, so std::make_unique could not
    // call it. Holding each type by pointer keeps the returned reference valid as types_ grows.
    types_.push_back(
        std::unique_ptr<ComponentType>(new ComponentType(std::move(name), baseType, type)));
    return *types_.back();
}

void ComponentRegistry::AddAssetKind(std::string name, std::type_index type, AssetParser parse) {
    // Only the name has to be unique; two kinds may share one C++ type, and NameOf then gives the
    // first.
    if (name.empty() || FindAssetKind(name)) {
        throw std::logic_error("asset kind '" + name + "' is registered twice or unnamed");
    }
    assetKinds_.push_back({std::move(name), type, std::move(parse)});
}

void ComponentRegistry::RegisterModule(
    std::string_view module, const std::function<void(ComponentRegistry&)>& registration) {
    if (modules_.contains(module)) {
        return;
    }
    // Recorded before the call, so a registration that names its own module again does not
    // recurse. If it throws, the module still counts as registered.
    modules_.emplace(module);
    registration(*this);
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    for (const auto& type : types_) {
        if (type->name() == name) {
            return type.get();
        }
    }
    return nullptr;
}

std::vector<const ComponentType*> ComponentRegistry::Types() const {
    std::vector<const ComponentType*> types;
    types.reserve(types_.size());
    for (const auto& type : types_) {
        types.push_back(type.get());
    }
    return types;
}

const ComponentType* ComponentRegistry::Find(std::type_index type) const {
    for (const auto& entry : types_) {
        if (entry->type() == type) {
            return entry.get();
        }
    }
    return nullptr;
}

const EnumTable* ComponentRegistry::FindEnum(std::type_index type) const {
    auto it = enums_.find(type);
    return it == enums_.end() ? nullptr : it->second.get();
}

// The pointer leads into a vector of values, so adding another kind may invalidate it, unlike the
// pointers from Find.
const AssetKind* ComponentRegistry::FindAssetKind(std::string_view name) const {
    for (const AssetKind& kind : assetKinds_) {
        if (kind.name == name) {
            return &kind;
        }
    }
    return nullptr;
}

std::string ComponentRegistry::NameOf(std::type_index type) const {
    if (const ComponentType* component = Find(type)) {
        return component->name();
    }
    for (const AssetKind& kind : assetKinds_) {
        if (kind.type == type) {
            return kind.name;
        }
    }
    // These base classes are tried last, so a name registered for one of them wins.
    if (type == std::type_index(typeid(GameObject))) {
        return "GameObject";
    }
    if (type == std::type_index(typeid(Component))) {
        return "Component";
    }
    if (type == std::type_index(typeid(DataAsset))) {
        return "DataAsset";
    }
    return "an unregistered type";
}

bool ComponentRegistry::HasCategory(std::string_view category) const {
    return std::any_of(types_.begin(), types_.end(),
                       [category](const auto& type) { return type->InCategory(category); });
}

// Keeps first-seen order and drops repeats, also those within `tags` itself.
void ComponentRegistry::AddKnownTags(const std::vector<std::string>& tags) {
    for (const std::string& tag : tags) {
        if (std::find(knownTags_.begin(), knownTags_.end(), tag) == knownTags_.end()) {
            knownTags_.push_back(tag);
        }
    }
}

}  // namespace engine
