/*
 * Provides the shared registration that scene tests run before they load or lint stages naming
 * these types. It first registers the engine's components in the global registry, then adds a
 * module with the tests' tags, enum, asset kind and components. The field names given here are the
 * keys that stage files use, and their order is the order in which error messages list them.
 */
#include "SceneTestTypes.h"

#include "engine/anim/Animator.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/scene/EngineComponents.h"
#include "engine/scene/JsonReader.h"

namespace scene_tests {

testing_support::Journal* StageRecorder::journal = nullptr;

void RegisterSceneTestTypes() {
    engine::ComponentRegistry& global = engine::ComponentRegistry::Global();
    engine::RegisterEngineComponents(global);
    global.RegisterModule("scene tests", [](auto& registry) {
        registry.AddKnownTags({"Untagged", "MainCamera", "Player", "StageItem"});
        // An Animator is needed on the same object; the linter warns when a Puppet has none.
        registry.template Add<Puppet>("Puppet").template Requires<engine::Animator>();
        registry.template AddEnum<Mood>(
            "Mood", {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}, {"Sleepy", Mood::Sleepy}});
        // A note whose text is missing gets an empty string.
        registry.template AddAssetKind<NoteAsset>("Note", [](engine::JsonReader& entry) {
            entry.ExpectObject({"type", "name", "text"});
            auto note = std::make_unique<NoteAsset>();
            note->text = entry.String("text").value_or("");
            return std::unique_ptr<engine::DataAsset>(std::move(note));
        });
        // Range, Required and AsTemplate act on the field declared just before them, so moving a
        // field means moving its mark with it.
        registry.template Add<FieldZoo>("FieldZoo")
            .Field("flag", &FieldZoo::flag)
            .Field("count", &FieldZoo::count)
            .Field("ratio", &FieldZoo::ratio, "a share")
            .Field("label", &FieldZoo::label)
            .Field("size", &FieldZoo::size)
            .Range(0, 100)
            .Field("offset", &FieldZoo::offset)
            .Field("weights", &FieldZoo::weights)
            .Field("tint", &FieldZoo::tint)
            .Field("mood", &FieldZoo::mood)
            .Field("steps", &FieldZoo::steps)
            .Range(0, 100)
            .Field("moods", &FieldZoo::moods)
            .Field("target", &FieldZoo::target)
            .Required()
            .Field("anchor", &FieldZoo::anchor)
            .Field("buddy", &FieldZoo::buddy)
            .Field("prefab", &FieldZoo::prefab)
            .AsTemplate()
            .Field("controller", &FieldZoo::controller)
            .Field("targets", &FieldZoo::targets);
        // Naming FieldZoo as the base gives the child its base's fields, listed ahead of extra.
        registry.template Add<FieldZooChild, FieldZoo>("FieldZooChild")
            .Field("extra", &FieldZooChild::extra);
        registry.template Add<StageRecorder>("StageRecorder").Field("label", &StageRecorder::label);
        registry.template Add<OrderedSetters>("OrderedSetters")
            .Property("first", &OrderedSetters::first, &OrderedSetters::SetFirst)
            .Property("second", &OrderedSetters::second, &OrderedSetters::SetSecond);
    });
}

}  // namespace scene_tests
