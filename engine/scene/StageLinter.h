#pragma once

#include "engine/reflect/ComponentRegistry.h"
#include "engine/scene/Diagnostic.h"
#include "engine/scene/StagePlan.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct LintReport;

// What a lint rule sees of a stage that loads: its plan, the registry it was read with, and
// helpers to read planned placements and values without building anything.
class LintContext {
public:
    LintContext(const StagePlan& plan, const ComponentRegistry& registry, LintReport& report)
        : plan_(plan), registry_(registry), report_(report) {}

    const StagePlan& plan() const { return plan_; }
    const ComponentRegistry& registry() const { return registry_; }

    // The object's world placement as the loader would make it (its own and its parents'
    // position, Euler rotation and scale).
    Mat4 WorldMatrix(int object) const;
    // Whether the object and every parent are active.
    bool ActiveInHierarchy(int object) const;
    // The value a field of a planned component would get: the file's literal, else the type's
    // default. None for references and for abstract types.
    std::optional<FieldValue> Value(const PlannedComponent& component,
                                    std::string_view field) const;
    // The object a reference field names (the object of a component or transform reference), or
    // -1 when it is empty, names no object of the file or is not a reference.
    int ReferencedObject(const PlannedComponent& component, std::string_view field) const;
    // The object's first component of type T (or derived from it), or none.
    template <class T>
    const PlannedComponent* Find(const PlannedObject& object) const {
        const ComponentType* type = registry_.Find(std::type_index(typeid(T)));
        for (const PlannedComponent& component : object.components) {
            if (type && component.type->IsA(*type)) {
                return &component;
            }
        }
        return nullptr;
    }

    // A warning at a JSON path; `object` may be null for findings about the whole stage.
    void Warn(std::string jsonPath, const PlannedObject* object, std::string component,
              std::string field, std::string message);

private:
    const StagePlan& plan_;
    const ComponentRegistry& registry_;
    LintReport& report_;
};

// A check that a layer above the engine adds (the game knows what a playable stage needs).
using LintRule = std::function<void(LintContext& context)>;
// Adds a rule that every later LintStage runs after the engine's own, in the order added. A name
// added again is ignored, so registration lists may run more than once.
void AddLintRule(std::string name, LintRule rule);

// The findings of LintStage, in file order per rule.
struct LintReport {
    std::vector<Diagnostic> diagnostics;

    bool HasErrors() const { return engine::HasErrors(diagnostics); }
    std::size_t Count(Severity severity) const;
    // Every finding on its own line, then "N error(s), M warning(s)".
    std::string Format() const;
};

// Checks a stage as the loader does (every loading error is an error here), without building it
// or running any game code, and warns about what the game would skip silently at run time:
// - a field marked Required() left empty (no reference, empty array or string);
// - a component whose Requires<Other>() mark finds no Other on the same object, or whose
//   RequiresTag() mark finds another tag on it (either only while its When() condition holds);
// - an object on the layer named "Road" with no component of the "collider" category (only once
//   some type of that category is registered), unless it is the first child of an object with a
//   component of the "first-child collider" category, which adds one at run time;
// - a tag outside the registry's known tags (when the list is set);
// then, for a stage without errors, the rules added with AddLintRule. Templates are checked like
// the scene's objects.
LintReport LintStage(const std::filesystem::path& file,
                     const ComponentRegistry& registry = ComponentRegistry::Global());
LintReport LintStageText(std::string_view text, std::string fileName,
                         const ComponentRegistry& registry = ComponentRegistry::Global());

}  // namespace engine
