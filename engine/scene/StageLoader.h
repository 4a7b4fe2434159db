#pragma once

#include "engine/core/DataAsset.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/scene/Diagnostic.h"
#include "engine/scene/StageSettings.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// What loading a stage gave: every finding, and (only when there is no error) the settings, the
// scene's root objects in file order, the templates and the assets.
struct StageLoadResult {
    std::vector<Diagnostic> diagnostics;
    StageSettings settings;
    std::vector<Ref<GameObject>> roots;
    std::vector<std::pair<std::string, Ref<GameObject>>> templates;
    std::vector<Ref<DataAsset>> assets;

    bool ok() const { return !HasErrors(diagnostics); }
    GameObject* FindTemplate(std::string_view name) const;
    DataAsset* FindAsset(std::string_view name) const;
    // Every diagnostic, one formatted line each.
    std::string Report() const;
};

// Loads a stage into the current runtime's active scene, all or nothing: the file is read,
// checked and every reference resolved first, and a stage with any error builds nothing (no
// object, no asset, no template). Never throws on bad input; each finding is also logged.
//
// Building order: the settings are applied (Physics gravity and layer names, the fixed step, the
// screen size); the objects are made inactive, their components added, every field set
// (references included) and OnValidate called; then the roots are activated in file order, so
// that Awake and OnEnable run parents before children and, on one object, in component order.
// Start runs before the first frame, through the runtime's pending starts. The runtime's
// PointerEvents is made, so that the stage's objects get the pointer hooks. Templates become
// inactive trees kept by StageTemplates; assets join DataAssets under their stage names.
StageLoadResult LoadStage(const std::filesystem::path& file,
                          const ComponentRegistry& registry = ComponentRegistry::Global());
// The same for a file's text; `fileName` is what the findings name.
StageLoadResult LoadStageFromText(std::string_view text, std::string fileName,
                                  const ComponentRegistry& registry = ComponentRegistry::Global());

// The file's text, or an error naming it.
bool ReadStageFile(const std::filesystem::path& file, std::string& text,
                   std::vector<Diagnostic>& diagnostics);

}  // namespace engine
