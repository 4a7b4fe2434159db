/*
 * Builds the objects, components and assets of a stage in the current runtime from its text. The
 * text is first turned into a StagePlan, and building starts only if the plan has no errors, so a
 * faulty stage leaves the running world as it was. Building goes in passes: settings, assets,
 * objects with their components, field values, validation, and last the activation of the scene
 * roots. Objects refer to each other by their index in the plan, which is why the passes keep
 * everything in plan order. Findings are logged and also returned in the result.
 */
#include "engine/scene/StageLoader.h"
#include "engine/core/FileRead.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/render/Screen.h"
#include "engine/scene/StagePlan.h"
#include "engine/scene/StageTemplates.h"
#include "engine/ui/PointerEvents.h"

#include <fstream>
#include <sstream>

namespace engine {
namespace {

// Indexed like the plan: objects[i] is built from plan.objects[i], components[i][c] from its
// component c, and assets[a] from plan.assets[a]. References in the plan are such indices, so
// nothing may be skipped or reordered while filling these lists. The pointers do not own what they
// point to.
struct Built {
    std::vector<GameObject*> objects;
    std::vector<std::vector<Component*>> components;
    std::vector<DataAsset*> assets;
};

// Turns a planned value into one a field can take, resolving references through the indices in
// `built`. Arrays are converted element by element, so an array of references works too. The
// target must already be built, which is why Build sets fields in a separate pass.
FieldValue Materialize(const PlannedValue& value, const Built& built) {
    if (value.isArray) {
        FieldValue::Array elements;
        elements.reserve(value.elements.size());
        for (const PlannedValue& element : value.elements) {
            elements.push_back(Materialize(element, built));
        }
        return FieldValue{std::move(elements)};
    }
    if (!value.reference) {
        return value.literal;
    }
    using Target = PlannedReference::Target;
    const PlannedReference& reference = *value.reference;
    // Used by the first three cases only; an asset reference goes by its own index.
    const auto object = static_cast<std::size_t>(reference.object);
    switch (reference.target) {
        case Target::Object:
            // A field value holds objects as Object*, so each target is converted to that base
            // before it is stored.
            return FieldValue{static_cast<Object*>(built.objects[object])};
        case Target::Transform:
            return FieldValue{static_cast<Object*>(built.objects[object]->transform())};
        case Target::Component:
            return FieldValue{static_cast<Object*>(
                built.components[object][static_cast<std::size_t>(reference.component)])};
        case Target::Asset:
            return FieldValue{
                static_cast<Object*>(built.assets[static_cast<std::size_t>(reference.asset)])};
    }
    return value.literal;
}

// Before any object exists, so that every hook already sees the stage's world.
void ApplySettings(const StageSettings& settings) {
    Physics::SetGravity(settings.gravity);
    Time::SetFixedDeltaTime(settings.fixedStep);
    for (int layer = 0; layer < StageSettings::kLayerCount; ++layer) {
        // Unnamed layers keep the names the engine gives them ("Ignore Raycast").
        const std::string& name = settings.layerNames[static_cast<std::size_t>(layer)];
        if (!name.empty()) {
            Physics::SetLayerName(layer, name);
        }
    }
    // Clears the pairs an earlier stage ignored, which would otherwise carry over, and must run
    // before the stage's own pairs are set. Starting `b` at `a` visits each pair once, a layer
    // with itself included: three layers would make 3 + 2 + 1 = 6 calls.
    for (int a = 0; a < StageSettings::kLayerCount; ++a) {
        for (int b = a; b < StageSettings::kLayerCount; ++b) {
            Physics::IgnoreLayerCollision(a, b, false);
        }
    }
    for (const auto& [a, b] : settings.ignoredLayerPairs) {
        Physics::IgnoreLayerCollision(a, b);
    }
    Screen::SetResolution(settings.screenWidth, settings.screenHeight);
}

// Expects a plan without errors, since indices are used without checks. `result` receives the
// assets, templates and roots; the plan's assets are moved out and cannot be built twice.
void Build(StagePlan& plan, Runtime& runtime, StageLoadResult& result) {
    if (plan.settings.given) {
        ApplySettings(plan.settings);
    }
    // Every stage's objects can take the pointer hooks.
    runtime.Module<PointerEvents>();
    Built built;
    for (PlannedAsset& asset : plan.assets) {
        // Ownership passes from the plan to DataAssets; what stays here is a plain pointer for
        // resolving references.
        built.assets.push_back(DataAssets::Add(std::move(asset.asset)));
        result.assets.emplace_back(built.assets.back());
    }

    GameObject* holder = nullptr;
    Scene* templateScene = nullptr;
    // The holder and its scene exist only for a stage with templates, and objects with `tree` >= 0
    // rely on them below.
    if (!plan.templateRoots.empty()) {
        holder = runtime.Module<StageTemplates>().AddHolder(plan.file);
        templateScene = &runtime.Module<StageTemplates>().scene();
    }
    built.objects.resize(plan.objects.size());
    built.components.resize(plan.objects.size());
    for (std::size_t i = 0; i < plan.objects.size(); ++i) {
        PlannedObject& planned = plan.objects[i];
        // Needs parents to come before their children in the plan; otherwise the parent's slot
        // would still be null here.
        Transform* parent =
            planned.parent >= 0
                ? built.objects[static_cast<std::size_t>(planned.parent)]->transform()
                : nullptr;
        GameObject* object = nullptr;
        if (planned.tree >= 0) {
            // A template's root hangs under the holder, and the objects below it under their own
            // parent.
            object = templateScene->CreateGameObject(planned.name,
                                                     parent ? parent : holder->transform());
        } else {
            object = runtime.ActiveScene().CreateGameObject(planned.name, parent);
            if (!parent) {
                // Inactive before any component arrives, so that no hook runs before the whole
                // stage exists.
                object->SetActive(false);
            }
        }
        built.objects[i] = object;
        object->SetTag(planned.tag);
        object->SetLayer(planned.layer);
        object->transform()->SetLocalPosition(planned.position);
        object->transform()->SetLocalEulerAngles(planned.rotation);
        object->transform()->SetLocalScale(planned.scale);
        for (PlannedComponent& component : planned.components) {
            std::unique_ptr<Component> created = component.type->Create();
            // Set before the component joins the object, so it arrives in its planned state.
            created->SetEnabled(component.enabled);
            built.components[i].push_back(object->AddComponent(std::move(created)));
        }
    }

    // A second pass, because a field may refer to an object later in the file: object 0 can point
    // at object 5 only once both exist.
    for (std::size_t i = 0; i < plan.objects.size(); ++i) {
        const auto& components = plan.objects[i].components;
        for (std::size_t c = 0; c < components.size(); ++c) {
            // Declaration order, whatever the file's order.
            for (const FieldDescription* field : components[c].type->AllFields()) {
                // Fields the file does not mention are left as Create made them.
                if (const PlannedField* planned = components[c].Find(*field)) {
                    field->set(*built.components[i][c], Materialize(planned->value, built));
                }
            }
        }
    }
    // Runs after the fields of all components are set, so a hook that looks at another component
    // finds that one's values in place too.
    for (const auto& components : built.components) {
        for (Component* component : components) {
            component->OnValidate();
        }
    }

    for (std::size_t i = 0; i < plan.objects.size(); ++i) {
        const PlannedObject& planned = plan.objects[i];
        // Leaves out just the scene roots. While those are inactive, the flags of the objects
        // below them can be set without making anything active in the scene.
        if (planned.parent >= 0 || planned.tree >= 0) {
            built.objects[i]->SetActive(planned.active);
        }
    }
    for (std::size_t t = 0; t < plan.templateRoots.size(); ++t) {
        const auto root = static_cast<std::size_t>(plan.templateRoots[t]);
        result.templates.emplace_back(plan.objects[root].name, built.objects[root]);
    }
    // The roots are recorded before the first one is switched on, so that result.roots[r] matches
    // plan.sceneRoots[r] in the loop below.
    for (int root : plan.sceneRoots) {
        result.roots.emplace_back(built.objects[static_cast<std::size_t>(root)]);
    }
    // Through references: a hook of an earlier root may destroy a later one.
    for (std::size_t r = 0; r < plan.sceneRoots.size(); ++r) {
        if (GameObject* object = result.roots[r].get()) {
            object->SetActive(plan.objects[static_cast<std::size_t>(plan.sceneRoots[r])].active);
        }
    }
}

void LogFindings(const std::vector<Diagnostic>& diagnostics) {
    for (const Diagnostic& diagnostic : diagnostics) {
        Log::Write(diagnostic.severity == Severity::Error ? LogLevel::Error : LogLevel::Warning,
                   diagnostic.Format());
    }
}

}  // namespace

// The first entry of that name decides, even if its object has since been destroyed and the result
// is null.
GameObject* StageLoadResult::FindTemplate(std::string_view name) const {
    for (const auto& [templateName, root] : templates) {
        if (templateName == name) {
            return root.get();
        }
    }
    return nullptr;
}

DataAsset* StageLoadResult::FindAsset(std::string_view name) const {
    for (const Ref<DataAsset>& asset : assets) {
        // Destroyed assets are skipped, and the search goes on to the next one of that name.
        if (asset && asset->name() == name) {
            return asset.get();
        }
    }
    return nullptr;
}

std::string StageLoadResult::Report() const {
    std::string out;
    for (const Diagnostic& diagnostic : diagnostics) {
        out += diagnostic.Format() + "\n";
    }
    return out;
}

// On failure `text` is left alone and one finding is appended; findings already in the list are
// kept.
bool ReadStageFile(const std::filesystem::path& file, std::string& text,
                   std::vector<Diagnostic>& diagnostics) {
    std::string why;
    std::optional<std::string> contents = ReadWholeFile(file, why);
    if (!contents) {
        Diagnostic diagnostic;
        diagnostic.file = file.string();
        diagnostic.message = "cannot read the file: " + why;
        diagnostics.push_back(std::move(diagnostic));
        return false;
    }
    text = std::move(*contents);
    return true;
}

StageLoadResult LoadStage(const std::filesystem::path& file, const ComponentRegistry& registry) {
    std::string text;
    std::vector<Diagnostic> diagnostics;
    if (!ReadStageFile(file, text, diagnostics)) {
        // Logged here because LoadStageFromText, which otherwise logs the findings, is not
        // reached.
        LogFindings(diagnostics);
        StageLoadResult result;
        result.diagnostics = std::move(diagnostics);
        return result;
    }
    return LoadStageFromText(text, file.string(), registry);
}

StageLoadResult LoadStageFromText(std::string_view text, std::string fileName,
                                  const ComponentRegistry& registry) {
    // Planned before the runtime is looked up, so mistakes in the file are reported even when
    // there is nowhere to load it.
    StagePlan plan = PlanStage(text, std::move(fileName), registry);
    StageLoadResult result;
    Runtime* runtime = Runtime::TryCurrent();
    if (!runtime) {
        Diagnostic diagnostic;
        diagnostic.file = plan.file;
        diagnostic.message = "a stage is loaded into a running runtime; none exists";
        // Goes into the plan's findings so that the test below skips Build, which dereferences the
        // runtime.
        plan.diagnostics.push_back(std::move(diagnostic));
    }
    // Copied before the test, so the caller gets the settings even from a stage that was not
    // built.
    result.settings = plan.settings;
    if (!HasErrors(plan.diagnostics)) {
        Build(plan, *runtime, result);
    }
    result.diagnostics = std::move(plan.diagnostics);
    LogFindings(result.diagnostics);
    return result;
}

}  // namespace engine
