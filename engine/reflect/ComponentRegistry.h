#pragma once

#include "engine/core/Component.h"
#include "engine/core/DataAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/reflect/FieldValue.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace engine {

class ComponentRegistry;
class JsonReader;

// The names of an enumeration's values, as stage files spell them.
class EnumTable {
public:
    EnumTable(std::string name, std::vector<std::pair<std::string, int>> entries)
        : name_(std::move(name)), entries_(std::move(entries)) {}

    const std::string& name() const { return name_; }
    const std::vector<std::pair<std::string, int>>& entries() const { return entries_; }
    std::optional<int> ValueOf(std::string_view name) const;

private:
    std::string name_;
    std::vector<std::pair<std::string, int>> entries_;
};

// The type a reference field points at; `accepts` tells whether an object may be its target.
struct ReferenceTarget {
    std::type_index type = typeid(void);
    bool (*accepts)(const Object*) = nullptr;
};

// Inclusive bounds of a number field's values. Values are held as floats, so the bounds are
// compared as floats too: a stage that writes a bound itself (0.01) stays inside.
struct FieldRange {
    double min;
    double max;
    bool Contains(float value) const {
        return value >= static_cast<float>(min) && value <= static_cast<float>(max);
    }
};

// One designer field of a component type: its name, the kind of its values (of each element, for
// arrays) and how to read and write it on a component of the type that declares it.
struct FieldDescription {
    std::string name;
    FieldKind kind = FieldKind::Bool;
    bool isArray = false;
    const EnumTable* enumTable = nullptr;
    ReferenceTarget target;
    // What the field means to a designer, in a line; printed by the component reference.
    std::string description;
    // The linter warns when the field is left empty; loading accepts it.
    bool required = false;
    // The values a number field (each element, each coordinate of a vector) may take; stage
    // files with a value outside are refused.
    std::optional<FieldRange> range;
    std::function<FieldValue(const Component&)> get;
    std::function<void(Component&, const FieldValue&)> set;
};

// A mark on a component type that its object needs a companion: a component of one of `types`
// (or derived from one) beside it, or, when `tag` is set, that tag on the object. With a
// `whenField`, the mark holds only while that enumeration field has one of `whenValues`.
struct ComponentRequirement {
    std::vector<std::type_index> types;
    bool (*satisfiedBy)(const Component&) = nullptr;
    std::string tag;
    std::string whenField;
    std::vector<int> whenValues;
};

// A registered component type: its name, its registered base, a factory and its designer fields.
class ComponentType {
public:
    const std::string& name() const { return name_; }
    const ComponentType* base() const { return base_; }
    std::type_index type() const { return type_; }
    // Fields declared by this exact type, in declaration order.
    const std::vector<FieldDescription>& declaredFields() const { return fields_; }
    // Every field a component of this type has: the base-most type's first.
    std::vector<const FieldDescription*> AllFields() const;
    const FieldDescription* FindField(std::string_view name) const;
    // This type or one of its registered bases is `other`.
    bool IsA(const ComponentType& other) const;
    // Categories are inherited: a type is in its bases' categories too.
    bool InCategory(std::string_view category) const;
    // Own marks and inherited ones.
    std::vector<ComponentRequirement> Requirements() const;
    // Stage files may add it: false for abstract types and for Transform.
    bool addable() const { return addable_; }
    std::unique_ptr<Component> Create() const;
    // A default-constructed instance, never attached to an object, made on first use; null for
    // abstract types. Source of field defaults and of the type checks of references.
    const Component* Prototype() const;
    // The value the field has on a new component (its member's initialiser); none for abstract
    // types.
    std::optional<FieldValue> DefaultValue(const FieldDescription& field) const;

private:
    friend class ComponentRegistry;
    template <class T>
    friend class ComponentTypeBuilder;

    ComponentType(std::string name, const ComponentType* base, std::type_index type)
        : name_(std::move(name)), base_(base), type_(type) {}

    std::string name_;
    const ComponentType* base_;
    std::type_index type_;
    std::function<std::unique_ptr<Component>()> factory_;
    bool addable_ = false;
    std::vector<FieldDescription> fields_;
    std::vector<ComponentRequirement> requirements_;
    std::vector<std::string> categories_;
    mutable std::unique_ptr<Component> prototype_;
};

// The assets listed before an entry in the same file, by name (null for none): what an asset may
// refer to, so that references between assets never form a cycle.
using AssetLookup = std::function<DataAsset*(std::string_view name)>;

// Builds one asset from its stage-file entry (an object that also holds "type" and "name"),
// reporting problems through the reader; null when the entry is unusable.
using AssetParser =
    std::function<std::unique_ptr<DataAsset>(JsonReader& entry, const AssetLookup& earlier)>;

struct AssetKind {
    std::string name;
    std::type_index type;
    AssetParser parse;
};

namespace detail {

template <class M, class = void>
struct FieldTraits;

template <class M, FieldKind K>
struct PlainTraits {
    static constexpr FieldKind kind = K;
    static constexpr bool isArray = false;
    using Target = void;
    static FieldValue ToValue(const M& value) { return FieldValue{value}; }
    static M FromValue(const FieldValue& value) {
        const M* held = std::get_if<M>(&value.data);
        return held ? *held : M{};
    }
};

template <>
struct FieldTraits<bool> : PlainTraits<bool, FieldKind::Bool> {};
template <>
struct FieldTraits<int> : PlainTraits<int, FieldKind::Int> {};
template <>
struct FieldTraits<float> : PlainTraits<float, FieldKind::Float> {};
template <>
struct FieldTraits<std::string> : PlainTraits<std::string, FieldKind::String> {};
template <>
struct FieldTraits<Vec2> : PlainTraits<Vec2, FieldKind::Vec2> {};
template <>
struct FieldTraits<Vec3> : PlainTraits<Vec3, FieldKind::Vec3> {};
template <>
struct FieldTraits<Vec4> : PlainTraits<Vec4, FieldKind::Vec4> {};

// Colours travel as Vec4 (r, g, b, a).
template <>
struct FieldTraits<Color> {
    static constexpr FieldKind kind = FieldKind::Color;
    static constexpr bool isArray = false;
    using Target = void;
    static FieldValue ToValue(const Color& value) { return FieldValue{value.ToVec4()}; }
    static Color FromValue(const FieldValue& value) {
        const Vec4* held = std::get_if<Vec4>(&value.data);
        return held ? Color(*held) : Color();
    }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr FieldKind kind = FieldKind::Enum;
    static constexpr bool isArray = false;
    using Target = void;
    static FieldValue ToValue(const E& value) { return FieldValue{static_cast<int>(value)}; }
    static E FromValue(const FieldValue& value) {
        const int* held = std::get_if<int>(&value.data);
        return static_cast<E>(held ? *held : 0);
    }
};

template <class T>
constexpr FieldKind ReferenceKind() {
    if constexpr (std::is_same_v<T, GameObject>) {
        return FieldKind::ObjectRef;
    } else if constexpr (std::is_same_v<T, Transform>) {
        return FieldKind::TransformRef;
    } else if constexpr (std::is_base_of_v<Component, T>) {
        return FieldKind::ComponentRef;
    } else {
        static_assert(std::is_base_of_v<DataAsset, T>, "references point at objects or assets");
        return FieldKind::AssetRef;
    }
}

template <class T>
T* ReferenceFrom(const FieldValue& value) {
    Object* const* held = std::get_if<Object*>(&value.data);
    return held && *held ? dynamic_cast<T*>(*held) : nullptr;
}

template <class T>
struct FieldTraits<Ref<T>> {
    static constexpr FieldKind kind = ReferenceKind<T>();
    static constexpr bool isArray = false;
    using Target = T;
    static FieldValue ToValue(const Ref<T>& ref) {
        return FieldValue{static_cast<Object*>(ref.get())};
    }
    static Ref<T> FromValue(const FieldValue& value) { return Ref<T>(ReferenceFrom<T>(value)); }
};

// Raw pointers appear only as property getter and setter types.
template <class T>
struct FieldTraits<T*, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static constexpr FieldKind kind = ReferenceKind<T>();
    static constexpr bool isArray = false;
    using Target = T;
    static FieldValue ToValue(T* object) { return FieldValue{static_cast<Object*>(object)}; }
    static T* FromValue(const FieldValue& value) { return ReferenceFrom<T>(value); }
};

template <class M>
struct FieldTraits<std::vector<M>> {
    using Element = FieldTraits<M>;
    static_assert(!Element::isArray, "arrays of arrays are not designer fields");
    static constexpr FieldKind kind = Element::kind;
    static constexpr bool isArray = true;
    using Target = typename Element::Target;
    static FieldValue ToValue(const std::vector<M>& values) {
        FieldValue::Array out;
        out.reserve(values.size());
        for (const M& value : values) {
            out.push_back(Element::ToValue(value));
        }
        return FieldValue{std::move(out)};
    }
    static std::vector<M> FromValue(const FieldValue& value) {
        std::vector<M> out;
        if (const auto* held = std::get_if<FieldValue::Array>(&value.data)) {
            out.reserve(held->size());
            for (const FieldValue& element : *held) {
                out.push_back(Element::FromValue(element));
            }
        }
        return out;
    }
};

// Flag sets travel as arrays of the names of the flags they hold; see ComponentTypeBuilder::Flags.
FieldValue FlagsToValue(const EnumTable& table, int bits);
int FlagsFromValue(const FieldValue& value);

template <class M>
struct ElementType {
    using type = M;
};
template <class M>
struct ElementType<std::vector<M>> {
    using type = M;
};
template <class M>
using ElementOf = typename ElementType<M>::type;

}  // namespace detail

// Describes the designer fields of component type T, in declaration order:
//   registry.Add<Mover>("Mover").Field("speed", &Mover::speed).Required() ...
// Defaults are never restated: they are read from a default-constructed T.
template <class T>
class ComponentTypeBuilder {
public:
    ComponentTypeBuilder(ComponentRegistry& registry, ComponentType& type)
        : registry_(registry), type_(type) {}

    // A public data member declared by T itself (inherited fields belong to the base's entry).
    template <class M, class C>
    ComponentTypeBuilder& Field(std::string name, M C::*member, std::string description = {}) {
        static_assert(std::is_same_v<C, T>, "register a field with the type that declares it");
        using Traits = detail::FieldTraits<M>;
        FieldDescription field = Describe<M>(std::move(name), std::move(description));
        field.get = [member](const Component& component) {
            return Traits::ToValue(static_cast<const T&>(component).*member);
        };
        field.set = [member](Component& component, const FieldValue& value) {
            static_cast<T&>(component).*member = Traits::FromValue(value);
        };
        return Append(std::move(field));
    }

    // A value behind a getter and a setter declared by T (the setter runs on load and on copy).
    template <class R, class A, class C1, class C2>
    ComponentTypeBuilder& Property(std::string name, R (C1::*getter)() const, void (C2::*setter)(A),
                                   std::string description = {}) {
        static_assert(std::is_same_v<C1, T> && std::is_same_v<C2, T>,
                      "register a property with the type that declares it");
        using M = std::remove_cvref_t<R>;
        using Traits = detail::FieldTraits<M>;
        FieldDescription field = Describe<M>(std::move(name), std::move(description));
        field.get = [getter](const Component& component) {
            return Traits::ToValue((static_cast<const T&>(component).*getter)());
        };
        field.set = [setter](Component& component, const FieldValue& value) {
            (static_cast<T&>(component).*setter)(Traits::FromValue(value));
        };
        return Append(std::move(field));
    }

    // A value reached through functions taking the component (a const T& getter and a T& setter),
    // for values that no single member or getter/setter pair of T holds.
    template <class Get, class Set>
    requires(!std::is_member_function_pointer_v<Get> && std::is_invocable_v<Get, const T&>)
        ComponentTypeBuilder& Property(std::string name, Get getter, Set setter,
                                       std::string description = {}) {
        using M = std::remove_cvref_t<std::invoke_result_t<Get, const T&>>;
        using Traits = detail::FieldTraits<M>;
        FieldDescription field = Describe<M>(std::move(name), std::move(description));
        field.get = [getter](const Component& component) {
            return Traits::ToValue(getter(static_cast<const T&>(component)));
        };
        field.set = [setter](Component& component, const FieldValue& value) {
            setter(static_cast<T&>(component), Traits::FromValue(value));
        };
        return Append(std::move(field));
    }

    // A flag-set enumeration member (its values OR-ed together), read as an array of the names
    // of its registered values: ["FreezePositionX", "FreezeRotation"]; [] is no flag.
    template <class E, class C>
    ComponentTypeBuilder& Flags(std::string name, E C::*member, std::string description = {}) {
        static_assert(std::is_same_v<C, T>, "register a field with the type that declares it");
        return AppendFlags<E>(
            std::move(name), std::move(description),
            [member](const Component& component) {
                return static_cast<int>(static_cast<const T&>(component).*member);
            },
            [member](Component& component, int bits) {
                static_cast<T&>(component).*member = static_cast<E>(bits);
            });
    }
    // The same for a flag set behind a getter and a setter declared by T.
    template <class E, class A, class C1, class C2>
    ComponentTypeBuilder& Flags(std::string name, E (C1::*getter)() const, void (C2::*setter)(A),
                                std::string description = {}) {
        static_assert(std::is_same_v<C1, T> && std::is_same_v<C2, T>,
                      "register a property with the type that declares it");
        return AppendFlags<E>(
            std::move(name), std::move(description),
            [getter](const Component& component) {
                return static_cast<int>((static_cast<const T&>(component).*getter)());
            },
            [setter](Component& component, int bits) {
                (static_cast<T&>(component).*setter)(static_cast<E>(bits));
            });
    }

    // Marks the last field: the linter warns when it is left empty.
    ComponentTypeBuilder& Required() {
        Last().required = true;
        return *this;
    }
    // Bounds the last field, a number or vector field: values outside [min, max] (in any
    // element or coordinate) are refused when a stage loads.
    ComponentTypeBuilder& Range(double min, double max) {
        FieldDescription& field = Last();
        const bool numeric = field.kind == FieldKind::Int || field.kind == FieldKind::Float ||
                             field.kind == FieldKind::Vec2 || field.kind == FieldKind::Vec3 ||
                             field.kind == FieldKind::Vec4;
        if (!numeric || min > max) {
            throw std::logic_error("'" + type_.name_ + "." + field.name +
                                   "': Range() needs a number or vector field and min <= max");
        }
        field.range = FieldRange{min, max};
        return *this;
    }
    // Marks the last field, a GameObject reference, as one that must name a template.
    ComponentTypeBuilder& AsTemplate() {
        Retag(FieldKind::ObjectRef, FieldKind::TemplateRef,
              "AsTemplate() needs a GameObject field");
        return *this;
    }
    // The linter warns when an object has this component without an Other (or one of the
    // Alternatives) beside it.
    template <class Other, class... Alternatives>
    ComponentTypeBuilder& Requires() {
        static_assert(std::is_base_of_v<Component, Other> &&
                      (std::is_base_of_v<Component, Alternatives> && ...));
        ComponentRequirement requirement;
        requirement.types = {std::type_index(typeid(Other)),
                             std::type_index(typeid(Alternatives))...};
        requirement.satisfiedBy = [](const Component& c) {
            return dynamic_cast<const Other*>(&c) != nullptr ||
                   ((dynamic_cast<const Alternatives*>(&c) != nullptr) || ...);
        };
        type_.requirements_.push_back(std::move(requirement));
        return *this;
    }
    // The linter warns when an object with this component carries another tag.
    ComponentTypeBuilder& RequiresTag(std::string tag) {
        ComponentRequirement requirement;
        requirement.tag = std::move(tag);
        type_.requirements_.push_back(std::move(requirement));
        return *this;
    }
    // Limits the last Requires mark to components whose enumeration field `field` (declared by T
    // or a base) holds one of `values`, as the stage file sets it or its default.
    template <class E>
    ComponentTypeBuilder& When(std::string field, std::initializer_list<E> values);
    // Puts the type (and the types derived from it) in a category that rules look for, such as
    // "collider".
    ComponentTypeBuilder& Category(std::string category) {
        type_.categories_.push_back(std::move(category));
        return *this;
    }

private:
    template <class M>
    FieldDescription Describe(std::string name, std::string description);
    ComponentTypeBuilder& Append(FieldDescription field);
    template <class E, class Get, class Set>
    ComponentTypeBuilder& AppendFlags(std::string name, std::string description, Get getBits,
                                      Set setBits) {
        static_assert(std::is_enum_v<E>);
        FieldDescription field = Describe<std::vector<E>>(std::move(name), std::move(description));
        const EnumTable* table = field.enumTable;
        field.get = [getBits, table](const Component& component) {
            return detail::FlagsToValue(*table, getBits(component));
        };
        field.set = [setBits](Component& component, const FieldValue& value) {
            setBits(component, detail::FlagsFromValue(value));
        };
        return Append(std::move(field));
    }
    FieldDescription& Last() {
        if (type_.fields_.empty()) {
            throw std::logic_error("'" + type_.name_ + "': a field mark needs a field before it");
        }
        return type_.fields_.back();
    }
    void Retag(FieldKind from, FieldKind to, const char* message) {
        FieldDescription& field = Last();
        if (field.kind != from) {
            throw std::logic_error("'" + type_.name_ + "." + field.name + "': " + message);
        }
        field.kind = to;
    }

    ComponentRegistry& registry_;
    ComponentType& type_;
};

// Every component type, enumeration and asset kind that stage files may name, plus the settings
// that the stage rules read (the game's tag list). Registration happens once at start-up through
// explicit per-library lists (RegisterEngineComponents, game::RegisterGameComponents), so that a
// static library's self-registering objects cannot be dropped by the linker. Mistakes in a
// registration (a duplicate name, an unregistered base or enumeration) throw std::logic_error.
class ComponentRegistry {
public:
    // The registry of the app and the tests.
    static ComponentRegistry& Global();

    ComponentRegistry() = default;
    ComponentRegistry(const ComponentRegistry&) = delete;
    ComponentRegistry& operator=(const ComponentRegistry&) = delete;

    // Registers T under `name`; Base must be Component or a registered type.
    template <class T, class Base = Component>
    ComponentTypeBuilder<T> Add(std::string name);

    // Registers the value names of E; needed before a field of type E is described.
    template <class E>
    void AddEnum(std::string name, const std::vector<std::pair<std::string, E>>& entries);

    // Registers an asset kind of type T, built by `parse` from its stage-file entry; `parse`
    // takes the entry, and the lookup of earlier assets when its kind refers to other assets.
    template <class T, class Parse>
    void AddAssetKind(std::string name, Parse parse) {
        static_assert(std::is_base_of_v<DataAsset, T>);
        if constexpr (std::is_invocable_v<Parse&, JsonReader&>) {
            AddAssetKind(std::move(name), std::type_index(typeid(T)),
                         [parse](JsonReader& entry, const AssetLookup&) { return parse(entry); });
        } else {
            AddAssetKind(std::move(name), std::type_index(typeid(T)), AssetParser(parse));
        }
    }

    // Runs `registration` the first time `module` is named; later calls do nothing, so the
    // registration lists may be called by every test and by the app.
    void RegisterModule(std::string_view module,
                        const std::function<void(ComponentRegistry&)>& registration);

    const ComponentType* Find(std::string_view name) const;
    // Every registered component type, in registration order.
    std::vector<const ComponentType*> Types() const;
    const ComponentType* Find(std::type_index type) const;
    const EnumTable* FindEnum(std::type_index type) const;
    const AssetKind* FindAssetKind(std::string_view name) const;
    // The registered name of a component or asset type, for messages.
    std::string NameOf(std::type_index type) const;
    // Some registered type is in the category.
    bool HasCategory(std::string_view category) const;

    // The tags objects may carry; empty means any. Modules add theirs to the list.
    void AddKnownTags(const std::vector<std::string>& tags);
    const std::vector<std::string>& knownTags() const { return knownTags_; }

private:
    ComponentType& AddType(std::string name, std::type_index type, std::type_index base);
    void AddAssetKind(std::string name, std::type_index type, AssetParser parse);

    std::vector<std::unique_ptr<ComponentType>> types_;
    std::map<std::type_index, std::unique_ptr<EnumTable>> enums_;
    std::vector<AssetKind> assetKinds_;
    std::set<std::string, std::less<>> modules_;
    std::vector<std::string> knownTags_;
};

template <class T, class Base>
ComponentTypeBuilder<T> ComponentRegistry::Add(std::string name) {
    static_assert(std::is_base_of_v<Component, T> && std::is_base_of_v<Base, T>);
    static_assert(std::is_base_of_v<Component, Base>);
    ComponentType& type =
        AddType(std::move(name), std::type_index(typeid(T)), std::type_index(typeid(Base)));
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        type.factory_ = [] { return std::unique_ptr<Component>(Component::Make<T>()); };
        type.addable_ = !std::is_same_v<T, Transform>;
    }
    return ComponentTypeBuilder<T>(*this, type);
}

template <class E>
void ComponentRegistry::AddEnum(std::string name,
                                const std::vector<std::pair<std::string, E>>& entries) {
    static_assert(std::is_enum_v<E>);
    std::vector<std::pair<std::string, int>> values;
    values.reserve(entries.size());
    for (const auto& [valueName, value] : entries) {
        values.emplace_back(valueName, static_cast<int>(value));
    }
    if (!enums_
             .emplace(std::type_index(typeid(E)),
                      std::make_unique<EnumTable>(std::move(name), std::move(values)))
             .second) {
        throw std::logic_error("enumeration registered twice");
    }
}

template <class T>
template <class E>
ComponentTypeBuilder<T>& ComponentTypeBuilder<T>::When(std::string field,
                                                       std::initializer_list<E> values) {
    static_assert(std::is_enum_v<E>);
    if (type_.requirements_.empty()) {
        throw std::logic_error("'" + type_.name_ + "': When() needs a Requires mark before it");
    }
    const FieldDescription* described = type_.FindField(field);
    if (!described || described->isArray ||
        described->enumTable != registry_.FindEnum(std::type_index(typeid(E)))) {
        throw std::logic_error("'" + type_.name_ + "." + field +
                               "': When() needs an enumeration field of that type");
    }
    ComponentRequirement& requirement = type_.requirements_.back();
    requirement.whenField = std::move(field);
    for (E value : values) {
        requirement.whenValues.push_back(static_cast<int>(value));
    }
    return *this;
}

template <class T>
template <class M>
FieldDescription ComponentTypeBuilder<T>::Describe(std::string name, std::string description) {
    using Traits = detail::FieldTraits<M>;
    FieldDescription field;
    field.name = std::move(name);
    field.description = std::move(description);
    field.kind = Traits::kind;
    field.isArray = Traits::isArray;
    if constexpr (Traits::kind == FieldKind::Enum) {
        using E = detail::ElementOf<M>;
        field.enumTable = registry_.FindEnum(std::type_index(typeid(E)));
        if (!field.enumTable) {
            throw std::logic_error("'" + type_.name_ + "." + field.name +
                                   "': register its enumeration first");
        }
    }
    if constexpr (!std::is_void_v<typename Traits::Target>) {
        using Target = typename Traits::Target;
        field.target.type = std::type_index(typeid(Target));
        field.target.accepts = [](const Object* object) {
            return dynamic_cast<const Target*>(object) != nullptr;
        };
    }
    return field;
}

template <class T>
ComponentTypeBuilder<T>& ComponentTypeBuilder<T>::Append(FieldDescription field) {
    if (field.name.empty() || field.name == "type" || field.name == "enabled") {
        throw std::logic_error("'" + type_.name_ + "': field name '" + field.name +
                               "' is reserved in stage files");
    }
    if (type_.FindField(field.name)) {
        throw std::logic_error("'" + type_.name_ + "." + field.name + "' is registered twice");
    }
    type_.fields_.push_back(std::move(field));
    return *this;
}

}  // namespace engine
