#pragma once

#include "engine/reflect/ComponentRegistry.h"
#include "engine/scene/Diagnostic.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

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
// - a tag outside the registry's known tags (when the list is set).
// Templates are checked like the scene's objects.
LintReport LintStage(const std::filesystem::path& file,
                     const ComponentRegistry& registry = ComponentRegistry::Global());
LintReport LintStageText(std::string_view text, std::string fileName,
                         const ComponentRegistry& registry = ComponentRegistry::Global());

}  // namespace engine
