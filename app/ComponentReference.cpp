/*
 * Renders the component registry as reference text, either plain for a terminal or as a Markdown
 * page. Both renderers walk the same filtered type list and build each entry from shared helpers
 * for kind, default, range and requirements, so the two formats agree on content and differ only
 * in layout. The helpers return an empty string for "nothing to say", and the renderers test for
 * that to leave out punctuation or table content.
 */
#include "app/ComponentReference.h"

#include "game/GameComponents.h"

#include <fmt/format.h>

#include <cstdio>
#include <vector>

namespace app {
namespace {

using engine::ComponentType;
using engine::FieldDescription;
using engine::FieldKind;
using engine::FieldValue;

// The separator goes before each part but the first, so an empty list gives an empty string and a
// single part stands alone.
std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        out += (i == 0 ? "" : std::string(separator)) + parts[i];
    }
    return out;
}

// An enum table wins over everything else, because its names are what a reader has to type. A
// table Side with Left and Right gives "Side (Left, Right)", and an array field of it "array of
// Side (Left, Right)".
std::string KindOf(const engine::ComponentRegistry& registry, const FieldDescription& field) {
    std::string kind;
    if (field.enumTable) {
        std::vector<std::string> names;
        for (const auto& [name, value] : field.enumTable->entries()) {
            names.push_back(name);
        }
        kind = fmt::format("{} ({})", field.enumTable->name(), Join(names, ", "));
    } else if (field.target.accepts && field.kind != FieldKind::ObjectRef &&
               field.kind != FieldKind::TransformRef && field.kind != FieldKind::TemplateRef) {
        // Names the target type as well as the kind. The three reference kinds excluded above show
        // their plain kind even when the field has a target.
        kind = fmt::format("{} {}", registry.NameOf(field.target.type), ToString(field.kind));
    } else {
        kind = ToString(field.kind);
    }
    return field.isArray ? "array of " + kind : kind;
}

// fmt writes the shortest digits that read back as the same float, so 0.1f prints as 0.1, where
// std::to_string would give 0.100000.
std::string Number(float value) {
    return fmt::format("{}", value);
}

// Picks the text by the type the value holds at run time. The final branch handles a list by
// calling this function again for each element.
std::string ValueText(const FieldDescription& field, const FieldValue& value) {
    return std::visit(
        [&field](const auto& held) -> std::string {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, bool>) {
                return held ? "true" : "false";
            } else if constexpr (std::is_same_v<T, int>) {
                // A number missing from the table falls through to its digits instead of failing.
                if (field.enumTable && !field.isArray) {
                    for (const auto& [name, number] : field.enumTable->entries()) {
                        if (number == held) {
                            return name;
                        }
                    }
                }
                return std::to_string(held);
            } else if constexpr (std::is_same_v<T, float>) {
                return Number(held);
            } else if constexpr (std::is_same_v<T, std::string>) {
                // The quotes make an empty string visible, and keep it distinct from the empty
                // text that stands for "no default".
                return held.empty() ? "\"\"" : "\"" + held + "\"";
            } else if constexpr (std::is_same_v<T, engine::Vec2>) {
                return fmt::format("[{}, {}]", Number(held.x), Number(held.y));
            } else if constexpr (std::is_same_v<T, engine::Vec3>) {
                return fmt::format("[{}, {}, {}]", Number(held.x), Number(held.y), Number(held.z));
            } else if constexpr (std::is_same_v<T, engine::Vec4>) {
                return fmt::format("[{}, {}, {}, {}]", Number(held.x), Number(held.y),
                                   Number(held.z), Number(held.w));
            } else if constexpr (std::is_same_v<T, engine::Object*>) {
                return held ? "set" : "null";
            } else {
                // The elements are written through a copy of the field marked as no array;
                // otherwise the enum branch would refuse them and print numbers where names
                // belong.
                FieldDescription element = field;
                element.isArray = false;
                std::vector<std::string> parts;
                parts.reserve(held.size());
                for (const FieldValue& item : held) {
                    parts.push_back(ValueText(element, item));
                }
                return "[" + Join(parts, ", ") + "]";
            }
        },
        value.data);
}

// Empty when the type has no default for the field. Both renderers rely on this to leave the
// default out.
std::string DefaultText(const ComponentType& type, const FieldDescription& field) {
    const std::optional<FieldValue> value = type.DefaultValue(field);
    return value ? ValueText(field, *value) : "";
}

std::string RangeText(const FieldDescription& field) {
    return field.range ? fmt::format("{}..{}", field.range->min, field.range->max) : "";
}

// " while FIELD is A or B" for a requirement that holds only for some values of a field.
std::string WhenText(const ComponentType& type, const engine::ComponentRequirement& requirement) {
    // Text is produced only when the condition names a field that exists and has an enum table. A
    // requirement without a condition therefore reads as holding at all times.
    const FieldDescription* field =
        requirement.whenField.empty() ? nullptr : type.FindField(requirement.whenField);
    if (!field || !field->enumTable) {
        return "";
    }
    std::vector<std::string> values;
    for (int value : requirement.whenValues) {
        // Wrapping the number as a FieldValue reuses the enum lookup, so values 0 and 2 of a field
        // `shape` can read " while shape is Box or Mesh".
        values.push_back(ValueText(*field, FieldValue{value}));
    }
    return " while " + field->name + " is " + Join(values, " or ");
}

// Gathers the remarks on a type into one line: its base, whether it can be added, the tags it
// expects, and last the components it needs.
std::string About(const engine::ComponentRegistry& registry, const ComponentType& type) {
    std::vector<std::string> notes;
    if (type.base()) {
        notes.push_back("under " + type.base()->name());
    }
    if (!type.addable()) {
        notes.push_back("a base type, not added itself");
    }
    std::vector<std::string> needs;
    for (const engine::ComponentRequirement& requirement : type.Requirements()) {
        // A requirement with a tag is described by the tag alone and gets a note of its own, apart
        // from the list of needed components.
        if (!requirement.tag.empty()) {
            notes.push_back("expects its object tagged '" + requirement.tag + "'" +
                            WhenText(type, requirement));
            continue;
        }
        // Types within one requirement are alternatives, while separate requirements must all be
        // met. With {A, B} and {C} the note reads "needs A or B, C on the same object".
        std::vector<std::string> alternatives;
        for (const std::type_index& other : requirement.types) {
            alternatives.push_back(registry.NameOf(other));
        }
        needs.push_back(Join(alternatives, " or ") + WhenText(type, requirement));
    }
    if (!needs.empty()) {
        notes.push_back("needs " + Join(needs, ", ") + " on the same object");
    }
    return Join(notes, "; ");
}

// The types a stage file lists among an object's components (the Transform is the object's own
// position, rotation and scale).
std::vector<const ComponentType*> Listed(const engine::ComponentRegistry& registry) {
    std::vector<const ComponentType*> types = registry.Types();
    std::erase_if(types, [](const ComponentType* type) {
        return type->type() == std::type_index(typeid(engine::Transform));
    });
    return types;
}

// Writes one heading line per type, then an indented line per field. The default, range and
// description are appended only where they exist, so a field with none of them ends after its
// kind.
std::string Text(const engine::ComponentRegistry& registry) {
    std::string out;
    for (const ComponentType* type : Listed(registry)) {
        const std::string about = About(registry, *type);
        out += type->name() + (about.empty() ? "" : " (" + about + ")") + "\n";
        const auto fields = type->AllFields();
        if (fields.empty()) {
            out += "  no fields\n";
        }
        for (const FieldDescription* field : fields) {
            out += fmt::format("  {}: {}", field->name, KindOf(registry, *field));
            const std::string fallback = DefaultText(*type, *field);
            if (!fallback.empty()) {
                out += ", default " + fallback;
            }
            if (field->range) {
                out += ", range " + RangeText(*field);
            }
            out += field->description.empty() ? "\n" : " - " + field->description + "\n";
        }
    }
    return out;
}

// A bare pipe would end the table cell early and shift the columns after it. Going byte by byte
// does not harm UTF-8, since no multi-byte character contains the pipe's byte.
std::string Cell(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c == '|' ? std::string("\\|") : std::string(1, c);
    }
    return out;
}

std::string Markdown(const engine::ComponentRegistry& registry) {
    // This wording is part of the generated page, so editing it means generating
    // docs/components.md again.
    std::string out =
        "# Components\n\n"
        "Every component type a stage file may name, with its fields: the kind of value, the "
        "default a component has when the file leaves the field out, the range where one "
        "makes sense (a stage with a value outside it does not load) and what the field means. "
        "A type's base fields come first. See [stage files](stage-files.md) for how values are "
        "written.\n\n"
        "Generated by `runner components --markdown > docs/components.md`; a test fails when "
        "this file is out of date.\n";
    for (const ComponentType* type : Listed(registry)) {
        out += "\n## " + type->name() + "\n\n";
        const std::string about = About(registry, *type);
        if (!about.empty()) {
            // The notes start in lower case because the plain format puts them in brackets; here
            // they form a sentence of their own. Reading the first character relies on the check
            // for empty text just above.
            out += std::string(1, static_cast<char>(std::toupper(about[0]))) + about.substr(1) +
                   ".\n\n";
        }
        const auto fields = type->AllFields();
        if (fields.empty()) {
            out += "No fields.\n";
            // Skips the table header too, which would otherwise stand above no rows.
            continue;
        }
        out += "| field | kind | default | range | meaning |\n|---|---|---|---|---|\n";
        for (const FieldDescription* field : fields) {
            const std::string fallback = DefaultText(*type, *field);
            // Backticks are added only around an existing default, as an empty pair would show up
            // as stray characters. Kinds, defaults and descriptions go through Cell because their
            // text may contain a pipe.
            out += fmt::format("| `{}` | {} | {} | {} | {} |\n", field->name,
                               Cell(KindOf(registry, *field)),
                               fallback.empty() ? "" : "`" + Cell(fallback) + "`",
                               RangeText(*field), Cell(field->description));
        }
    }
    return out;
}

}  // namespace

std::string ComponentReference(const engine::ComponentRegistry& registry, ReferenceFormat format) {
    return format == ReferenceFormat::Markdown ? Markdown(registry) : Text(registry);
}

// Registration has to come before the global registry is read, or the game's own types would be
// absent from the output.
int RunComponents(bool markdown) {
    game::RegisterGameComponents();
    const std::string reference =
        ComponentReference(engine::ComponentRegistry::Global(),
                           markdown ? ReferenceFormat::Markdown : ReferenceFormat::Text);
    // Written with fputs because a description may contain a percent sign, which printf would take
    // for a format.
    std::fputs(reference.c_str(), stdout);
    return 0;
}

}  // namespace app
