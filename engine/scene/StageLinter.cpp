/*
 * Checks a stage from its plan, without building objects, and collects the findings in a
 * LintReport. LintStage reads the file and hands its text to LintStageText, which plans the stage,
 * takes over the planner's findings and runs Linter over the planned objects and their components.
 * If the report then holds no errors, the rules from AddLintRule run in turn. Built-in checks and
 * added rules both write through LintContext::Warn into the same report, and the context also
 * answers questions about placement, values and references from the plan alone.
 */
#include "engine/scene/StageLinter.h"

#include "engine/scene/StageLoader.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace engine {
namespace {

// One list for the whole process, shared by AddLintRule and LintStageText. Being a local static,
// it is created on the first call, so a rule can be added even during static initialisation
// elsewhere.
std::vector<std::pair<std::string, LintRule>>& Rules() {
    static std::vector<std::pair<std::string, LintRule>> rules;
    return rules;
}

// An array is empty when it has no elements or when a single one of them is empty: ["a", ""]
// counts as empty. Null objects and empty strings count too. Other kinds, such as numbers, are
// never empty, so a 0 satisfies a required field.
bool IsEmpty(const FieldValue& value) {
    if (const auto* elements = std::get_if<FieldValue::Array>(&value.data)) {
        // Passing IsEmpty by bare name works because this is the only overload declared so far.
        // The overload below has to use a lambda, since by then the name alone is ambiguous.
        return elements->empty() || std::any_of(elements->begin(), elements->end(), IsEmpty);
    }
    if (const auto* object = std::get_if<Object*>(&value.data)) {
        return *object == nullptr;
    }
    if (const auto* text = std::get_if<std::string>(&value.data)) {
        return text->empty();
    }
    return false;
}

// The same rule for a value that is still a plan. A reference counts as filled although its target
// does not exist yet; without one, the literal decides.
bool IsEmpty(const PlannedValue& value) {
    if (value.isArray) {
        return value.elements.empty() ||
               std::any_of(value.elements.begin(), value.elements.end(),
                           [](const PlannedValue& element) { return IsEmpty(element); });
    }
    return !value.reference && IsEmpty(value.literal);
}

// The engine's own checks, run once over a plan. It holds references only, so the context, with
// its plan and registry, must outlive it.
class Linter {
public:
    explicit Linter(LintContext& context)
        : registry_(context.registry()), plan_(context.plan()), context_(context) {}

    void Run() {
        const int road = plan_.settings.LayerByName("Road");
        // Worked out once for the stage: a negative index means no such layer, and then the
        // collider checks are skipped for every object.
        const bool checkColliders = road >= 0 && registry_.HasCategory("collider");
        for (const PlannedObject& object : plan_.objects) {
            const auto& tags = registry_.knownTags();
            if (!tags.empty() && std::find(tags.begin(), tags.end(), object.tag) == tags.end()) {
                Warn(object.jsonPath + "/tag", object, "", "",
                     "tag '" + object.tag + "' is not one of the game's tags");
            }
            // Three outcomes for an object on that layer: no collider gives the first warning, a
            // collider on an object without a parent gives the second, and a collider under a
            // parent gives none. A collider promised by the parent implies a parent, so it cannot
            // lead to the second.
            if (checkColliders && object.layer == road) {
                const bool hasCollider =
                    HasComponentIn(object, "collider") || GetsColliderFromParent(object);
                if (!hasCollider) {
                    Warn(object.jsonPath, object, "", "", "on the layer 'Road' without a collider");
                } else if (object.parent < 0) {
                    // The runner aligns with the forward axis of the road collider's parent.
                    Warn(object.jsonPath, object, "", "",
                         "a road collider without a parent section to align the runner with");
                }
            }
            for (const PlannedComponent& component : object.components) {
                CheckComponent(object, component);
            }
        }
    }

private:
    static bool HasComponentIn(const PlannedObject& object, std::string_view category) {
        return std::any_of(object.components.begin(), object.components.end(),
                           [category](const PlannedComponent& component) {
                               return component.type->InCategory(category);
                           });
    }

    // A parent with a component of the "first-child collider" category (a generated road) adds
    // the collider to its first child at run time.
    bool GetsColliderFromParent(const PlannedObject& object) const {
        if (object.parent < 0) {
            return false;
        }
        const PlannedObject& parent = plan_.objects[static_cast<std::size_t>(object.parent)];
        // Compares addresses, not contents, so `object` must be the element inside plan_.objects;
        // a copy of it would never match.
        return !parent.children.empty() &&
               &plan_.objects[static_cast<std::size_t>(parent.children.front())] == &object &&
               HasComponentIn(parent, "first-child collider");
    }

    // Checks the required fields first, then the requirements the type places on the object around
    // it.
    void CheckComponent(const PlannedObject& object, const PlannedComponent& component) {
        const std::string& typeName = component.type->name();
        for (const FieldDescription* field : component.type->AllFields()) {
            if (!field->required) {
                continue;
            }
            const PlannedField* planned = component.Find(*field);
            // A field the file leaves out is judged by the type's default, so a required field
            // with a useful default gives no warning.
            const bool empty = planned ? IsEmpty(planned->value)
                                       : IsEmpty(component.type->DefaultValue(*field).value());
            if (empty) {
                // A field missing from the file has no JSON path of its own, so the finding points
                // at the component instead.
                Warn(planned ? planned->value.jsonPath : component.jsonPath, object, typeName,
                     field->name, "a required field is left empty");
            }
        }
        for (const ComponentRequirement& requirement : component.type->Requirements()) {
            std::string condition;
            if (!Applies(requirement, component, condition)) {
                continue;
            }
            if (!requirement.tag.empty()) {
                if (object.tag != requirement.tag) {
                    Warn(component.jsonPath, object, typeName, "",
                         "expects its object tagged '" + requirement.tag + "'" + condition);
                }
                // A requirement with a tag is about the tag alone; its component types are not
                // looked at.
                continue;
            }
            const bool met =
                std::any_of(object.components.begin(), object.components.end(),
                            [&requirement](const PlannedComponent& other) {
                                // No component has been built, so the type's prototype stands in
                                // for the one the object would carry.
                                return requirement.satisfiedBy(*other.type->Prototype());
                            });
            if (!met) {
                std::string message = "requires ";
                for (std::size_t i = 0; i < requirement.types.size(); ++i) {
                    // Any one of the types is enough, hence the wording: two types A and B read
                    // "requires A or B on the same object".
                    message.append(i ? " or " : "").append(registry_.NameOf(requirement.types[i]));
                }
                message.append(" on the same object").append(condition);
                Warn(component.jsonPath, object, typeName, "", std::move(message));
            }
        }
    }

    // Whether a requirement's condition holds for the component's value (given or default);
    // `condition` says which value it was, for the message.
    static bool Applies(const ComponentRequirement& requirement, const PlannedComponent& component,
                        std::string& condition) {
        // No condition: the requirement holds for every value, and `condition` stays empty so the
        // message gets no suffix.
        if (requirement.whenField.empty()) {
            return true;
        }
        const FieldDescription* field = component.type->FindField(requirement.whenField);
        // The condition can be tested only on an enum field of this type; otherwise the
        // requirement is passed over.
        if (!field || !field->enumTable) {
            return false;
        }
        const PlannedField* planned = component.Find(*field);
        const std::optional<FieldValue> value =
            planned ? std::optional(planned->value.literal) : component.type->DefaultValue(*field);
        // Points into `value`, which therefore has to be a local that lives to the end of the
        // function.
        const int* number = value ? std::get_if<int>(&value->data) : nullptr;
        if (!number || std::find(requirement.whenValues.begin(), requirement.whenValues.end(),
                                 *number) == requirement.whenValues.end()) {
            return false;
        }
        // Starts with a space because callers append it directly: a field "mode" whose value is
        // named "Fast" adds " (mode Fast)".
        condition = " (" + field->name + " " + EnumName(*field->enumTable, *number) + ")";
        return true;
    }

    // If two names share a number, the first in the table is used. A number without a name is
    // printed as digits.
    static std::string EnumName(const EnumTable& table, int value) {
        for (const auto& [name, number] : table.entries()) {
            if (number == value) {
                return name;
            }
        }
        return std::to_string(value);
    }

    void Warn(std::string jsonPath, const PlannedObject& object, std::string component,
              std::string field, std::string message) {
        context_.Warn(std::move(jsonPath), &object, std::move(component), std::move(field),
                      std::move(message));
    }

    const ComponentRegistry& registry_;
    const StagePlan& plan_;
    LintContext& context_;
};

}  // namespace

// Walks from the object up to its root and puts each parent's matrix on the left, so the object's
// own transform is applied first. Example without rotation: a child at x = 1 under a root at x =
// 10 with scale 2 ends at 10 + 2 * 1 = 12. A negative index gives the identity.
Mat4 LintContext::WorldMatrix(int object) const {
    Mat4 world(1.0f);
    for (int at = object; at >= 0; at = plan_.objects[static_cast<std::size_t>(at)].parent) {
        const PlannedObject& planned = plan_.objects[static_cast<std::size_t>(at)];
        // Scale acts first, then rotation, then translation; in another order the position would
        // itself be scaled or rotated.
        const Mat4 local = glm::translate(Mat4(1.0f), planned.position) *
                           glm::mat4_cast(math::FromEuler(planned.rotation)) *
                           glm::scale(Mat4(1.0f), planned.scale);
        world = local * world;
    }
    return world;
}

// One inactive object on the way up settles it. A negative index has nothing to visit and counts
// as active.
bool LintContext::ActiveInHierarchy(int object) const {
    for (int at = object; at >= 0; at = plan_.objects[static_cast<std::size_t>(at)].parent) {
        if (!plan_.objects[static_cast<std::size_t>(at)].active) {
            return false;
        }
    }
    return true;
}

std::optional<FieldValue> LintContext::Value(const PlannedComponent& component,
                                             std::string_view name) const {
    const FieldDescription* field = component.type->FindField(name);
    // An unknown name and a reference field give the same nullopt, so a rule cannot tell a
    // misspelt field from a reference by the result.
    if (!field || field->target.accepts) {
        return std::nullopt;
    }
    if (const PlannedField* planned = component.Find(*field)) {
        if (!planned->value.isArray) {
            return planned->value.literal;
        }
        // A planned array keeps its values in its elements, not in its own literal, so they are
        // gathered into one array value here.
        FieldValue::Array elements;
        for (const PlannedValue& element : planned->value.elements) {
            elements.push_back(element.literal);
        }
        return FieldValue{std::move(elements)};
    }
    return component.type->DefaultValue(*field);
}

// Looks only at what the file sets: a field left to its default gives -1, as do an unknown name
// and an array of references.
int LintContext::ReferencedObject(const PlannedComponent& component, std::string_view name) const {
    const FieldDescription* field = component.type->FindField(name);
    const PlannedField* planned = field ? component.Find(*field) : nullptr;
    if (!planned || planned->value.isArray || !planned->value.reference) {
        return -1;
    }
    return planned->value.reference->object;
}

// Adds to the report at once, with severity Warning, so findings made here do not stop the added
// rules from running.
void LintContext::Warn(std::string jsonPath, const PlannedObject* object, std::string component,
                       std::string field, std::string message) {
    Diagnostic diagnostic;
    diagnostic.severity = Severity::Warning;
    // An object from an included file is reported in that file.
    diagnostic.file = object && !object->file.empty() ? object->file : plan_.file;
    diagnostic.jsonPath = std::move(jsonPath);
    diagnostic.objectPath = object ? object->path : "";
    diagnostic.component = std::move(component);
    diagnostic.field = std::move(field);
    diagnostic.message = std::move(message);
    report_.diagnostics.push_back(std::move(diagnostic));
}

// The first rule under a name stays. A rule must not call this while it is being run, because
// growing the list would invalidate the loop in LintStageText.
void AddLintRule(std::string name, LintRule rule) {
    auto& rules = Rules();
    const bool known = std::any_of(rules.begin(), rules.end(),
                                   [&name](const auto& entry) { return entry.first == name; });
    if (!known) {
        rules.emplace_back(std::move(name), std::move(rule));
    }
}

std::size_t LintReport::Count(Severity severity) const {
    return static_cast<std::size_t>(
        std::count_if(diagnostics.begin(), diagnostics.end(),
                      [severity](const Diagnostic& d) { return d.severity == severity; }));
}

// With one error and two warnings, the last line reads "1 error(s), 2 warning(s)". An empty report
// still gets its line of totals.
std::string LintReport::Format() const {
    std::string out;
    for (const Diagnostic& diagnostic : diagnostics) {
        out += diagnostic.Format() + "\n";
    }
    return out + std::to_string(Count(Severity::Error)) + " error(s), " +
           std::to_string(Count(Severity::Warning)) + " warning(s)\n";
}

// An unreadable file gives a report with just that finding; neither the planner nor a rule runs.
LintReport LintStage(const std::filesystem::path& file, const ComponentRegistry& registry) {
    std::string text;
    LintReport report;
    if (!ReadStageFile(file, text, report.diagnostics)) {
        return report;
    }
    return LintStageText(text, file.string(), registry);
}

LintReport LintStageText(std::string_view text, std::string fileName,
                         const ComponentRegistry& registry) {
    StagePlan plan = PlanStage(text, std::move(fileName), registry);
    LintReport report;
    // Moved, not copied: from here on the findings are in the report, and the plan's own list
    // should not be read.
    report.diagnostics = std::move(plan.diagnostics);
    LintContext context(plan, registry, report);
    // Runs even when the planner found errors, so the built-in checks must cope with a partly
    // resolved plan. The context refers to locals of this function, so a rule must not keep it
    // after returning.
    Linter(context).Run();
    // Added rules may rely on a plan whose every reference resolved.
    if (!report.HasErrors()) {
        for (const auto& [name, rule] : Rules()) {
            rule(context);
        }
    }
    return report;
}

}  // namespace engine
