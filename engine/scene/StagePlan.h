#pragma once

#include "engine/reflect/ComponentRegistry.h"
#include "engine/scene/Diagnostic.h"
#include "engine/scene/StageSettings.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A stage file read, checked and resolved, before anything is built: what the loader builds and
// the linter inspects. Objects are listed parents before children; indices refer to `objects`.

// One copy of a template's tree that a reference was carried along with: the template's objects
// `first` .. `first + count - 1` became `base` .. `base + count - 1`.
struct TreeCopy {
    int first = -1;
    int count = 0;
    int base = -1;
};

struct PlannedReference {
    enum class Form { Object, Component, Template, Asset };
    enum class Target { Object, Transform, Component, Asset };
    Form form = Form::Object;
    std::string name;      // object path, template name or asset name
    std::string typeName;  // the component form's "type"; may be empty
    Target target = Target::Object;
    int object = -1;
    int component = -1;
    int asset = -1;
    // A reference copied with template trees resolves where it was written (in `writtenIn`, the
    // tree index of PlannedObject) and then follows each copy, innermost first, into the copy.
    int writtenIn = -1;
    std::vector<TreeCopy> copies;
};

struct PlannedValue {
    FieldValue literal;  // also the empty reference (null)
    std::optional<PlannedReference> reference;
    bool isArray = false;
    std::vector<PlannedValue> elements;
    std::string jsonPath;
};

struct PlannedField {
    const FieldDescription* field = nullptr;
    PlannedValue value;
};

struct PlannedComponent {
    const ComponentType* type = nullptr;
    bool enabled = true;
    std::vector<PlannedField> fields;
    std::string jsonPath;

    const PlannedField* Find(const FieldDescription& field) const;
};

struct PlannedObject {
    std::string name = "GameObject";
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{0.0f};
    Vec3 rotation{0.0f};  // Euler degrees
    Vec3 scale{1.0f};
    int parent = -1;
    int tree = -1;  // -1: the scene's objects; otherwise the template's index
    std::vector<int> children;
    std::vector<PlannedComponent> components;
    std::string path;
    std::string jsonPath;
    // The file that describes the object: empty for the plan's own, or an included file.
    std::string file;
};

struct PlannedAsset {
    std::string name;
    const AssetKind* kind = nullptr;
    std::unique_ptr<DataAsset> asset;
};

struct StagePlan {
    std::string file;
    StageSettings settings;
    std::vector<PlannedAsset> assets;
    std::vector<PlannedObject> objects;
    std::vector<int> sceneRoots;
    std::vector<int> templateRoots;  // by template index
    std::vector<Diagnostic> diagnostics;
};

// Reads the whole file and reports every problem found; the plan is buildable only when no
// diagnostic is an error. Never throws on bad input. Files the stage includes are read from the
// content folder; their assets and templates join the plan ahead of the stage's own, and objects
// that place a template become copies of its tree.
StagePlan PlanStage(std::string_view text, std::string file, const ComponentRegistry& registry);

}  // namespace engine
