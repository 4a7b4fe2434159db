/*
 * Turns a stage's text into a plan, a flat list of objects plus template roots, assets, settings
 * and findings, without building the scene. PlanStage parses the text and hands it to Planner,
 * which reads the sections in a fixed order because layer names, template placements and asset
 * lookups use what was read earlier. References are kept as names until ResolveAll turns them into
 * indexes, so an object may refer to one listed after it. Errors collect in plan_.diagnostics
 * while reading goes on, and PlanStage finally adds line and column to findings it can locate in
 * the main text.
 */
#include "engine/scene/StagePlan.h"

#include "engine/core/FileRead.h"
#include "engine/json/JsonLocate.h"
#include "engine/json/JsonText.h"
#include "engine/scene/JsonReader.h"
#include "engine/scene/TemplateCopy.h"

#include "engine/store/ContentFolder.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <set>
#include <tuple>

namespace engine {
namespace {

// Deeper object trees are refused rather than walked, so that no input exhausts the stack.
constexpr int kMaxDepth = 64;
// Templates placed inside templates multiply; past this the stage is refused.
constexpr std::size_t kMaxObjects = 100000;

// What a designer who misspelt a field needs next: the names the type does have.
std::string FieldList(const ComponentType& type) {
    const std::vector<const FieldDescription*> fields = type.AllFields();
    if (fields.empty()) {
        return type.name() + " has no fields";
    }
    // For a type Lamp with the fields range and color this gives "the fields of Lamp are: range,
    // color", which ReadComponent appends to its unknown-field error.
    std::string out = "the fields of " + type.name() + " are:";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        out += (i == 0 ? " " : ", ") + fields[i]->name;
    }
    return out;
}

// The views point into the given path, so it must outlive them. Empty parts are kept: "a//b" gives
// "a", "", "b", and an empty path gives one empty segment. FindObject relies on both, refusing
// empty segments and reading segments[0] without a size check.
std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> segments;
    std::size_t start = 0;
    while (true) {
        std::size_t slash = path.find('/', start);
        // After the last slash find gives npos, and the count npos - start is more than what is
        // left, which substr clips to the end. For "a/" the last start equals the size, where
        // substr gives an empty view instead of throwing.
        segments.push_back(path.substr(start, slash - start));
        if (slash == std::string_view::npos) {
            return segments;
        }
        start = slash + 1;
    }
}

// Reads one stage into the plan it is given. It holds references to the registry and the plan, so
// both must outlive it. Objects point to one another by index and not by address, because
// plan_.objects grows while trees are read.
class Planner {
public:
    Planner(const ComponentRegistry& registry, StagePlan& plan)
        : registry_(registry), plan_(plan) {}

    // The section order is set here, not by the order of the keys in the text. Included assets and
    // templates come first so that the stage's own entries can use them, and the settings come
    // before the stage's own templates and objects, whose layers may be given by name. A bad
    // section does not stop the next one.
    void Read(const Json& root) {
        JsonReader reader(root, "", DiagnosticScope{plan_.file, "", "", ""}, plan_.diagnostics);
        if (!reader.ExpectObject({"include", "settings", "assets", "templates", "objects"})) {
            return;
        }
        if (reader.Has("include")) {
            JsonReader include = reader.Child("include");
            ReadIncludes(include);
        }
        if (reader.Has("settings")) {
            plan_.settings.given = true;
            JsonReader settings = reader.Child("settings");
            ReadSettings(settings);
        }
        if (reader.Has("assets")) {
            JsonReader assets = reader.Child("assets");
            ReadAssets(assets);
        }
        if (reader.Has("templates")) {
            JsonReader templates = reader.Child("templates");
            ReadTrees(templates, true);
        }
        if (reader.Has("objects")) {
            JsonReader objects = reader.Child("objects");
            ReadTrees(objects, false);
        }
        // Runs last because a reference may name something that comes later in the text. It runs
        // after errors too, so dangling references show up in the same load as misspelt fields; an
        // entry dropped for its own error can be reported here again as a missing target.
        ResolveAll();
    }

private:
    // Included files hold assets and templates (and include others); each file counts once, so
    // a file reached twice, or a cycle, adds nothing the second time.
    void ReadIncludes(JsonReader& reader) {
        if (!reader.ExpectArray()) {
            return;
        }
        for (std::size_t i = 0; i < reader.value().size(); ++i) {
            JsonReader entry = reader.Element(i);
            auto relative = entry.AsString();
            if (!relative) {
                continue;
            }
            std::string error;
            auto path = ContentPath(*relative, error);
            if (!path) {
                entry.Error(error);
                continue;
            }
            // The path is recorded before the file is opened, which is what ends a cycle between
            // included files. Normalising makes "x/../b.json" and "b.json" one entry. A file that
            // cannot be read is recorded as well, so it is reported just where it is first
            // included.
            if (!includedFiles_.insert(path->lexically_normal().string()).second) {
                continue;
            }
            std::string why;
            std::optional<std::string> contents = ReadWholeFile(*path, why);
            if (!contents) {
                entry.Error("cannot read the included file '" + *relative + "': " + why);
                continue;
            }
            JsonTextError parseError;
            std::optional<Json> root = ParseJsonText<Json>(*contents, parseError);
            if (!root) {
                // There is no JsonReader for text that did not parse, so the finding is filled in
                // by hand, with the parser's own line and column and the included file's name.
                Diagnostic diagnostic;
                diagnostic.file = *relative;
                diagnostic.line = parseError.line;
                diagnostic.column = parseError.column;
                diagnostic.jsonPath = parseError.path;
                diagnostic.message = parseError.message;
                plan_.diagnostics.push_back(std::move(diagnostic));
                continue;
            }
            // JSON paths start afresh at the included file's root, and the scope names that file,
            // so findings point into the right document.
            JsonReader included(*root, "", DiagnosticScope{*relative, "", "", ""},
                                plan_.diagnostics);
            if (!included.ExpectObject({"include", "assets", "templates"})) {
                continue;
            }
            // A file's own includes are read to the end before its assets and templates, whatever
            // the order of its keys, so that these can use what the nested files define.
            for (const char* section : {"include", "assets", "templates"}) {
                if (!included.Has(section)) {
                    continue;
                }
                JsonReader child = included.Child(section);
                // section is a const char*, and == on two of those would compare addresses; going
                // through string_view compares the characters.
                if (section == std::string_view("include")) {
                    ReadIncludes(child);
                } else if (section == std::string_view("assets")) {
                    ReadAssets(child);
                } else {
                    ReadTrees(child, true);
                }
            }
        }
    }

    // A setting that is absent or refused keeps the value StageSettings already had.
    void ReadSettings(JsonReader& reader) {
        if (!reader.ExpectObject({"gravity", "fixedStep", "layers", "ignoreLayerCollisions",
                                  "screenWidth", "screenHeight", "deviceProfile"})) {
            return;
        }
        StageSettings& settings = plan_.settings;
        settings.gravity = reader.Vector3("gravity").value_or(settings.gravity);
        if (auto step = reader.Float("fixedStep")) {
            // Shorter steps would take minutes per second of play; longer ones tunnel.
            if (*step >= StageSettings::kMinFixedStep && *step <= StageSettings::kMaxFixedStep) {
                settings.fixedStep = *step;
            } else {
                // Reported on the child, so that the finding points at the value and not at the
                // whole settings object.
                reader.Child("fixedStep")
                    .Error(fmt::format("fixedStep {} is outside the range {}..{}", *step,
                                       StageSettings::kMinFixedStep, StageSettings::kMaxFixedStep));
            }
        }
        // Both sides share one check through pointers into settings. A size of 0 is refused, and
        // kMaxScreenSide itself is still accepted.
        const std::pair<const char*, int*> sizes[] = {{"screenWidth", &settings.screenWidth},
                                                      {"screenHeight", &settings.screenHeight}};
        for (const auto& [key, size] : sizes) {
            if (auto value = reader.Int(key)) {
                if (*value > 0 && *value <= StageSettings::kMaxScreenSide) {
                    *size = *value;
                } else {
                    reader.Child(key).Error(fmt::format("screen sizes lie in 1..{}, got {}",
                                                        StageSettings::kMaxScreenSide, *value));
                }
            }
        }
        settings.deviceProfile = reader.String("deviceProfile").value_or(settings.deviceProfile);
        if (reader.Has("layers")) {
            JsonReader layers = reader.Child("layers");
            if (!layers.value().is_object()) {
                layers.Error(std::string("expected an object of layer names by number, got ") +
                             JsonReader::Describe(layers.value()));
                // Leaving here also skips ignoreLayerCollisions, whose pairs may use the names
                // that could not be read.
                return;
            }
            for (const auto& [key, value] : layers.value().items()) {
                JsonReader entry = layers.Child(key);
                int number = -1;
                // The whole key has to be a number in range. "12" is taken; "12a" parses 12 but
                // end falls short of the key's end; "" and " 3" give an error code; "-1" parses
                // but is negative; a number equal to kLayerCount is one too many.
                auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
                if (error != std::errc() || end != key.data() + key.size() || number < 0 ||
                    number >= StageSettings::kLayerCount) {
                    entry.Error("layer numbers are 0..31, got '" + key + "'");
                    continue;
                }
                if (auto name = entry.AsString()) {
                    settings.layerNames[static_cast<std::size_t>(number)] = *name;
                }
            }
        }
        if (reader.Has("ignoreLayerCollisions")) {
            ReadIgnoredLayerPairs(reader.Child("ignoreLayerCollisions"));
        }
    }

    // After the layer names, which the pairs may use.
    void ReadIgnoredLayerPairs(JsonReader pairs) {
        if (!pairs.ExpectArray()) {
            return;
        }
        for (std::size_t i = 0; i < pairs.value().size(); ++i) {
            JsonReader pair = pairs.Element(i);
            if (!pair.value().is_array() || pair.value().size() != 2) {
                pair.Error(std::string("expected a pair of layers, as [\"Ragdoll\", 11], got ") +
                           JsonReader::Describe(pair.value()));
                continue;
            }
            int a = -1;
            int b = -1;
            // ReadLayer leaves its argument alone when it reports an error, so -1 marks a bad
            // side. Both sides are read before the test, so a pair with two bad layers gives two
            // findings.
            ReadLayer(pair.Element(0), a);
            ReadLayer(pair.Element(1), b);
            if (a >= 0 && b >= 0) {
                plan_.settings.ignoredLayerPairs.emplace_back(a, b);
            }
        }
    }

    void ReadAssets(JsonReader& reader) {
        if (!reader.ExpectArray()) {
            return;
        }
        for (std::size_t i = 0; i < reader.value().size(); ++i) {
            JsonReader entry = reader.Element(i);
            if (!entry.value().is_object()) {
                entry.Error(std::string("expected an asset object, got ") +
                            JsonReader::Describe(entry.value()));
                continue;
            }
            // Both keys are read before either result is tested, so an asset lacking name and type
            // gets both findings in one load.
            auto name = RequiredString(entry, "name");
            auto type = RequiredString(entry, "type");
            if (!name || !type) {
                continue;
            }
            const AssetKind* kind = registry_.FindAssetKind(*type);
            if (!kind) {
                entry.Child("type").Error("unknown asset type '" + *type + "'");
                continue;
            }
            // plan_.assets is shared by the stage and its included files, so a name must be unique
            // across them. The first asset keeps the name and the later one is not added.
            if (FindAsset(*name) >= 0) {
                entry.Child("name").Error("asset name '" + *name + "' is used twice");
                continue;
            }
            // An asset can look up those already in the plan, so neither itself nor a later one,
            // and lookups cannot form a cycle. An unknown name gives null. The pointer stays good
            // when plan_.assets grows, since the vector holds owning pointers and not the assets
            // themselves.
            const AssetLookup earlier = [this](std::string_view assetName) -> DataAsset* {
                const int index = FindAsset(assetName);
                return index >= 0 ? plan_.assets[static_cast<std::size_t>(index)].asset.get()
                                  : nullptr;
            };
            std::unique_ptr<DataAsset> asset;
            try {
                // A Json exception from parse becomes a finding on this entry. asset is then still
                // null, so nothing is added and the loop goes on with the next one.
                asset = kind->parse(entry, earlier);
            } catch (const Json::exception& error) {
                entry.Error(std::string("unreadable asset: ") + error.what());
            }
            if (asset) {
                asset->SetName(*name);
                plan_.assets.push_back({*name, kind, std::move(asset)});
            }
        }
    }

    // A missing key is reported on the object and an empty string on the key itself. A value that
    // String cannot give comes back as nullopt through the last return, so a string returned from
    // here is never empty.
    std::optional<std::string> RequiredString(JsonReader& reader, std::string_view key) {
        if (!reader.Has(key)) {
            reader.Error("missing '" + std::string(key) + "'");
            return std::nullopt;
        }
        auto value = reader.String(key);
        if (value && value->empty()) {
            reader.Child(key).Error("'" + std::string(key) + "' is empty");
            return std::nullopt;
        }
        return value;
    }

    void ReadTrees(JsonReader& reader, bool templates) {
        if (!reader.ExpectArray()) {
            return;
        }
        for (std::size_t i = 0; i < reader.value().size(); ++i) {
            JsonReader entry = reader.Element(i);
            // The position this template's root will take in templateRoots, handed to its objects
            // before the root is stored there. It still fits at the push below because reading a
            // tree adds nothing to templateRoots. Scene objects get -1.
            const int tree = templates ? static_cast<int>(plan_.templateRoots.size()) : -1;
            int index = ReadObject(entry, -1, tree, 0);
            if (index < 0) {
                continue;
            }
            if (!templates) {
                plan_.sceneRoots.push_back(index);
                continue;
            }
            const std::string& name = plan_.objects[static_cast<std::size_t>(index)].name;
            if (FindTemplate(name) >= 0) {
                entry.Error("template name '" + name + "' is used twice");
            }
            // Pushed after its tree has been read, so FindTemplate does not yet see a template
            // from within itself: it can place neither itself nor a later one, which rules out
            // endless placement. A duplicate is pushed as well, because its objects already carry
            // this position as their tree.
            plan_.templateRoots.push_back(index);
        }
    }

    // Plans one object with its children and returns its index in plan_.objects, or -1 if it gives
    // up before that. parent is -1 for a root, tree is a position in templateRoots or -1 for the
    // scene. Errors met after the object is planned, as in a component or a child, are reported
    // but leave it in the plan.
    int ReadObject(JsonReader& reader, int parent, int tree, int depth) {
        // Roots are at depth 0, so depths 0 to 63 are read, and an object at depth 64 is refused
        // together with all that lies below it.
        if (depth >= kMaxDepth) {
            reader.Error("objects are nested deeper than " + std::to_string(kMaxDepth) + " levels");
            return -1;
        }
        if (!reader.ExpectObject({"template", "name", "tag", "layer", "active", "position",
                                  "rotation", "scale", "components", "children"})) {
            return -1;
        }
        int source = -1;
        if (reader.Has("template")) {
            source = ReadPlacedTemplate(reader.Child("template"));
            if (source < 0) {
                return -1;
            }
        }
        // The written name wins, then that of the template's root, then "GameObject". This is a
        // copy and not a reference to the template's name, because planning the object can grow
        // plan_.objects and move its elements.
        const std::string name =
            reader.String("name").value_or(source >= 0 ? ObjectAt(source).name : "GameObject");
        // SplitPath cuts object paths at '/', so an object with a slash in its name could not be
        // reached by a reference.
        if (name.empty() || name.find('/') != std::string::npos) {
            reader.Child("name").Error("object names are non-empty and hold no '/'");
        }
        int index = -1;
        if (source >= 0) {
            // The current depth goes in along with the limits, because the copied tree counts from
            // where it is placed: a template that fits at the top can be refused further down.
            index = CopyPlannedTree(plan_, source, parent, tree, name, depth,
                                    CopyLimits{kMaxObjects, kMaxDepth});
            if (index < 0) {
                reader.Child("template")
                    .Error("placing the template would pass " + std::to_string(kMaxObjects) +
                           " objects or " + std::to_string(kMaxDepth) + " levels");
                return -1;
            }
        } else {
            PlannedObject object;
            object.parent = parent;
            object.tree = tree;
            object.name = name;
            // A child Door under an object with the path Level/House gets Level/House/Door; a root
            // has just its name.
            object.path = (parent >= 0 ? ObjectAt(parent).path + "/" : std::string()) + object.name;
            index = static_cast<int>(plan_.objects.size());
            plan_.objects.push_back(std::move(object));
            if (parent >= 0) {
                // The parent is looked up after the push_back, which may have moved the objects; a
                // reference taken before it would dangle.
                ObjectAt(parent).children.push_back(index);
            }
        }
        {
            // What the entry does not write keeps its value: the template's on a copy, the
            // defaults of PlannedObject otherwise. The block ends this reference before the
            // children are read, since planning them can move the objects.
            PlannedObject& object = ObjectAt(index);
            object.jsonPath = reader.path();
            object.file = reader.scope().file;
            // The placement stands for the components the template gives its root.
            for (PlannedComponent& component : object.components) {
                component.jsonPath = object.jsonPath;
            }
            // Set before the values below are read, so that their findings can name the object.
            reader.scope().objectPath = object.path;
            object.tag = reader.String("tag").value_or(object.tag);
            object.active = reader.Bool("active").value_or(object.active);
            object.position = reader.Vector3("position").value_or(object.position);
            object.rotation = reader.Vector3("rotation").value_or(object.rotation);
            object.scale = reader.Vector3("scale").value_or(object.scale);
            if (reader.Has("layer")) {
                ReadLayer(reader.Child("layer"), object.layer);
            }
        }
        if (reader.Has("components")) {
            JsonReader components = reader.Child("components");
            // The number of components the template copy brought, 0 for a plain object. It is
            // taken before the loop because added components go to the end of the same vector and
            // must not count as the template's when a type is listed again.
            const std::size_t fromTemplate = ObjectAt(index).components.size();
            std::vector<const ComponentType*> overridden;
            if (components.ExpectArray()) {
                for (std::size_t i = 0; i < components.value().size(); ++i) {
                    JsonReader entry = components.Element(i);
                    if (auto component = ReadComponent(entry)) {
                        AddOrOverride(ObjectAt(index), fromTemplate, overridden,
                                      std::move(*component), entry.Has("enabled"));
                    }
                }
            }
        }
        if (reader.Has("children")) {
            JsonReader children = reader.Child("children");
            if (children.ExpectArray()) {
                for (std::size_t i = 0; i < children.value().size(); ++i) {
                    JsonReader entry = children.Element(i);
                    // The result is not needed, because a child is attached through the parent
                    // index passed in. A refused child does not stop its siblings.
                    ReadObject(entry, index, tree, depth + 1);
                }
            }
        }
        return index;
    }

    // The reference holds until plan_.objects grows, so code that goes on to plan objects keeps
    // the index and looks the object up again.
    PlannedObject& ObjectAt(int index) { return plan_.objects[static_cast<std::size_t>(index)]; }

    // The root of the template an object places: one of the templates read so far (those of the
    // included files, then the file's own in order).
    int ReadPlacedTemplate(JsonReader reader) {
        auto name = reader.AsString();
        if (!name) {
            return -1;
        }
        const int index = FindTemplate(*name);
        if (index < 0) {
            reader.Error("no template '" + *name +
                         "' before this object (in an included file or listed earlier)");
            return -1;
        }
        // FindTemplate gives a position in templateRoots; what is copied is found by its index in
        // plan_.objects, hence this second step.
        return plan_.templateRoots[static_cast<std::size_t>(index)];
    }

    // On a copy of a template, the n-th listed component of a type changes the fields it names
    // on the n-th component of that type the template gave the object; the rest are added.
    static void AddOrOverride(PlannedObject& object, std::size_t fromTemplate,
                              std::vector<const ComponentType*>& overridden,
                              PlannedComponent component, bool enabledGiven) {
        std::size_t seen = 0;
        // overridden has one entry per override already made on this object, so this is how many
        // components of the type have been dealt with.
        const auto earlier = std::count(overridden.begin(), overridden.end(), component.type);
        for (std::size_t i = 0; i < fromTemplate; ++i) {
            PlannedComponent& existing = object.components[i];
            // With Light, Box, Light from the template, the second listed Light has earlier == 1.
            // The first Light is passed over and seen becomes 1; Box fails the type test, so ||
            // leaves seen alone; the last Light finds seen at 1 and is changed. A third listed
            // Light passes over both and is added. The order of the two tests matters, as seen
            // must count this type alone.
            if (existing.type != component.type || seen++ < static_cast<std::size_t>(earlier)) {
                continue;
            }
            overridden.push_back(component.type);
            existing.jsonPath = component.jsonPath;
            // component.enabled is true even when the entry does not mention it, so copying it
            // regardless would switch on a component the template had disabled.
            if (enabledGiven) {
                existing.enabled = component.enabled;
            }
            for (PlannedField& field : component.fields) {
                // Fields are matched by the address of their description. A match is replaced
                // whole, so an array is not merged with the template's but takes its place. Fields
                // the entry does not name keep the template's value.
                auto same = std::find_if(
                    existing.fields.begin(), existing.fields.end(),
                    [&field](const PlannedField& planned) { return planned.field == field.field; });
                if (same != existing.fields.end()) {
                    *same = std::move(field);
                } else {
                    existing.fields.push_back(std::move(field));
                }
            }
            return;
        }
        object.components.push_back(std::move(component));
    }

    // Takes a name or a number and writes to layer just on success, so the caller's value, be it a
    // template's layer or the -1 of a pair, survives a bad entry. Names are looked up in
    // plan_.settings and must be there by then.
    void ReadLayer(JsonReader reader, int& layer) {
        if (reader.value().is_string()) {
            const std::string name = reader.value().get<std::string>();
            const int number = plan_.settings.LayerByName(name);
            if (number < 0) {
                reader.Error("unknown layer name '" + name + "'");
            } else {
                layer = number;
            }
            return;
        }
        if (auto number = reader.AsInt()) {
            if (*number < 0 || *number >= StageSettings::kLayerCount) {
                reader.Error("layer numbers are 0..31, got " + std::to_string(*number));
            } else {
                layer = *number;
            }
        }
    }

    // Gives nullopt when the type cannot be used. A bad field is reported and left out while the
    // rest is still read, so several mistakes in one component show up in one load.
    std::optional<PlannedComponent> ReadComponent(JsonReader& reader) {
        if (!reader.value().is_object()) {
            reader.Error(std::string("expected a component object, got ") +
                         JsonReader::Describe(reader.value()));
            return std::nullopt;
        }
        auto typeName = RequiredString(reader, "type");
        if (!typeName) {
            return std::nullopt;
        }
        // Set before the lookup, so that the finding about an unknown type can name it too.
        reader.scope().component = *typeName;
        const ComponentType* type = registry_.Find(*typeName);
        if (!type) {
            reader.Child("type").Error("unknown component type '" + *typeName + "'");
            return std::nullopt;
        }
        // Prototype tells the two refusals apart: a type with one is Transform, a type without one
        // is abstract. As Transform is refused here, it is not listed among an object's
        // components, which is why ResolveComponentOn treats it separately.
        if (!type->addable()) {
            reader.Child("type").Error(type->Prototype()
                                           ? "Transform is given by position, rotation and scale"
                                           : "abstract component type '" + *typeName + "'");
            return std::nullopt;
        }
        PlannedComponent component;
        component.type = type;
        component.jsonPath = reader.path();
        component.enabled = reader.Bool("enabled").value_or(true);
        for (const auto& [key, value] : reader.value().items()) {
            // These keys belong to the component itself and were read above; without this test
            // they would be looked up as fields and reported as unknown.
            if (key == "type" || key == "enabled") {
                continue;
            }
            JsonReader entry = reader.Child(key);
            entry.scope().field = key;
            const FieldDescription* field = type->FindField(key);
            if (!field) {
                entry.Error("unknown field '" + key + "'; " + FieldList(*type));
                continue;
            }
            if (auto planned = ReadValue(entry, *field)) {
                component.fields.push_back({field, std::move(*planned)});
            }
        }
        return component;
    }

    // For an array field, field.kind is the kind of its elements. An empty array is a value too:
    // isArray is set with no elements, unlike a field that is not written at all.
    std::optional<PlannedValue> ReadValue(JsonReader& reader, const FieldDescription& field) {
        if (!field.isArray) {
            return ReadElement(reader, field);
        }
        if (!reader.value().is_array()) {
            reader.Error(std::string("expected an array of ") + ToString(field.kind) +
                         " values, got " + JsonReader::Describe(reader.value()));
            return std::nullopt;
        }
        PlannedValue out;
        out.isArray = true;
        out.jsonPath = reader.path();
        bool ok = true;
        for (std::size_t i = 0; i < reader.value().size(); ++i) {
            JsonReader entry = reader.Element(i);
            // The element is read before ok is consulted, so those after a bad one are still
            // checked. One bad element drops the whole array, since leaving it out would shift the
            // index of the ones behind it.
            auto element = ReadElement(entry, field);
            ok = ok && element.has_value();
            if (element) {
                out.elements.push_back(std::move(*element));
            }
        }
        if (!ok) {
            return std::nullopt;
        }
        return out;
    }

    // Passes a failed read on as nullopt, so callers can hand over a reader's result untested. An
    // optional holding a null pointer does count as a value.
    template <class T>
    static std::optional<PlannedValue> Literal(const std::string& path, std::optional<T> value) {
        if (!value) {
            return std::nullopt;
        }
        PlannedValue out;
        out.literal = FieldValue{std::move(*value)};
        out.jsonPath = path;
        return out;
    }

    std::optional<PlannedValue> ReadElement(JsonReader& reader, const FieldDescription& field) {
        const std::string& path = reader.path();
        switch (field.kind) {
            case FieldKind::Bool:
                return Literal(path, reader.AsBool());
            case FieldKind::Int: {
                auto value = reader.AsInt();
                // After a failed read the list is empty, WithinRange accepts it and Literal passes
                // the nullopt on, so the range check adds no second finding.
                return WithinRange(reader, field,
                                   value ? std::vector<float>{static_cast<float>(*value)}
                                         : std::vector<float>{})
                           ? Literal(path, value)
                           : std::nullopt;
            }
            case FieldKind::Float: {
                auto value = reader.AsFloat();
                return WithinRange(reader, field,
                                   value ? std::vector<float>{*value} : std::vector<float>{})
                           ? Literal(path, value)
                           : std::nullopt;
            }
            case FieldKind::String:
                return Literal(path, reader.AsString());
            case FieldKind::Vec2: {
                auto numbers = reader.AsNumbers(2);
                // The field has one range, and the numbers are tested against it in turn: with
                // 0..1, [0.5, 2] is refused for its 2.
                if (numbers && !WithinRange(reader, field, *numbers)) {
                    return std::nullopt;
                }
                return Literal(path, numbers ? std::optional(Vec2((*numbers)[0], (*numbers)[1]))
                                             : std::nullopt);
            }
            case FieldKind::Vec3: {
                auto n = reader.AsNumbers(3);
                if (n && !WithinRange(reader, field, *n)) {
                    return std::nullopt;
                }
                return Literal(path,
                               n ? std::optional(Vec3((*n)[0], (*n)[1], (*n)[2])) : std::nullopt);
            }
            case FieldKind::Vec4:
            case FieldKind::Color: {
                // A string is tried as a hex colour for Color alone; a string in a Vec4 field goes
                // on to AsNumbers like other values.
                if (field.kind == FieldKind::Color && reader.value().is_string()) {
                    auto color = ParseHexColor(reader.value().get<std::string>());
                    if (!color) {
                        reader.Error("colours are \"#RRGGBBAA\" or [r, g, b, a], got \"" +
                                     reader.value().get<std::string>() + "\"");
                    }
                    return Literal(path, color);
                }
                auto n = reader.AsNumbers(4);
                if (n && !WithinRange(reader, field, *n)) {
                    return std::nullopt;
                }
                return Literal(path, n ? std::optional(Vec4((*n)[0], (*n)[1], (*n)[2], (*n)[3]))
                                       : std::nullopt);
            }
            case FieldKind::Enum:
                // An Enum field must have its enumTable set, as it is read through here.
                return ReadEnum(reader, *field.enumTable);
            case FieldKind::ObjectRef:
            case FieldKind::ComponentRef:
            case FieldKind::TransformRef:
            case FieldKind::TemplateRef:
            case FieldKind::AssetRef:
                return ReadReference(reader, field);
        }
        return std::nullopt;
    }

    // False, with the error reported, when a value lies outside the field's declared range.
    static bool WithinRange(JsonReader& reader, const FieldDescription& field,
                            const std::vector<float>& values) {
        if (!field.range) {
            return true;
        }
        for (float value : values) {
            // Stops at the first value outside the range, so a vector gives one finding even if
            // several of its numbers are off.
            if (!field.range->Contains(value)) {
                reader.Error(fmt::format("{} is outside the range {}..{} of '{}'", value,
                                         field.range->min, field.range->max, field.name));
                return false;
            }
        }
        return true;
    }

    // Takes the value by name, not by number, and plans the number the table holds for it. An
    // unknown name is answered with the list of valid ones, and the empty value then goes through
    // Literal as nullopt.
    std::optional<PlannedValue> ReadEnum(JsonReader& reader, const EnumTable& table) {
        if (!reader.value().is_string()) {
            reader.Error("expected a value name of " + table.name() + ", got " +
                         JsonReader::Describe(reader.value()));
            return std::nullopt;
        }
        const std::string name = reader.value().get<std::string>();
        std::optional<int> value = table.ValueOf(name);
        if (!value) {
            std::string names;
            for (const auto& [entry, number] : table.entries()) {
                names += (names.empty() ? "" : ", ") + entry;
            }
            reader.Error("unknown value '" + name + "' of " + table.name() + " (one of " + names +
                         ")");
        }
        return Literal(reader.path(), value);
    }

    // Checks the shape of a reference and keeps the names in it. Whether the target exists and
    // fits the field is left to ResolveAll, when the whole stage is known.
    std::optional<PlannedValue> ReadReference(JsonReader& reader, const FieldDescription& field) {
        using Form = PlannedReference::Form;
        if (reader.value().is_null()) {
            // A written null is a value of its own: the optional holds a null pointer and is not
            // empty. On a template copy it therefore replaces the reference the template gave.
            return Literal(reader.path(), std::make_optional<Object*>(nullptr));
        }
        // The keys this kind of field may use, in the order they are tried. The error text is
        // built from the same list.
        std::vector<std::pair<Form, const char*>> forms;
        switch (field.kind) {
            case FieldKind::ObjectRef:
            case FieldKind::TransformRef:
                forms = {{Form::Object, "object"}, {Form::Template, "template"}};
                break;
            case FieldKind::TemplateRef:
                forms = {{Form::Template, "template"}};
                break;
            case FieldKind::ComponentRef:
                // A component of a template's root: what copies are made from.
                forms = {{Form::Component, "component"}, {Form::Template, "template"}};
                break;
            default:
                forms = {{Form::Asset, "asset"}};
                break;
        }
        std::string expected;
        for (const auto& [form, key] : forms) {
            // For an object field this gives {"object": ...} or {"template": ...}.
            expected += std::string(expected.empty() ? "" : " or ") + "{\"" + key + "\": ...}";
        }
        const std::string wrongKind =
            std::string("expected a ") + ToString(field.kind) + " (" + expected + " or null), got ";
        if (!reader.value().is_object()) {
            reader.Error(wrongKind + JsonReader::Describe(reader.value()));
            return std::nullopt;
        }
        // The first listed key that is present decides the form. With both "object" and "template"
        // written that is object, and "template" is then not among the keys ExpectObject is given.
        for (const auto& [form, key] : forms) {
            if (!reader.Has(key)) {
                continue;
            }
            const bool componentField = field.kind == FieldKind::ComponentRef;
            if (componentField) {
                reader.ExpectObject({key, "type"});
            } else {
                reader.ExpectObject({key});
            }
            PlannedReference reference;
            reference.form = form;
            auto name = RequiredString(reader, key);
            if (!name) {
                return std::nullopt;
            }
            reference.name = *name;
            // Without a type, typeName stays empty and ResolveComponentOn takes the first
            // component the field accepts.
            if (componentField && reader.Has("type")) {
                auto type = RequiredString(reader, "type");
                if (!type) {
                    return std::nullopt;
                }
                reference.typeName = *type;
            }
            PlannedValue out;
            // The literal stays null; what the field points at is kept in reference, by name until
            // resolution.
            out.literal = FieldValue{static_cast<Object*>(nullptr)};
            out.reference = std::move(reference);
            out.jsonPath = reader.path();
            return out;
        }
        // Reached when none of the form keys is there, so the message lists the keys that are,
        // where a misspelt one can be spotted.
        reader.Error(wrongKind + "an object with keys " + KeysOf(reader.value()));
        return std::nullopt;
    }

    static std::string KeysOf(const Json& value) {
        std::string keys;
        for (const auto& [key, member] : value.items()) {
            keys += (keys.empty() ? "" : ", ") + ("\"" + key + "\"");
        }
        return keys.empty() ? "none" : keys;
    }

    // Returns a position in plan_.assets, or -1. ReadAssets refuses a second use of a name, so
    // there is at most one match.
    int FindAsset(std::string_view name) const {
        for (std::size_t i = 0; i < plan_.assets.size(); ++i) {
            if (plan_.assets[i].name == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // Returns a position in plan_.templateRoots, not in plan_.objects, or -1. A template goes by
    // the name of its root object, and if two share a name the first is found.
    int FindTemplate(std::string_view name) const {
        for (std::size_t i = 0; i < plan_.templateRoots.size(); ++i) {
            if (plan_.objects[static_cast<std::size_t>(plan_.templateRoots[i])].name == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // Resolution: every reference gets its target, or an error naming the field that holds it.

    void ResolveAll() {
        // plan_.objects holds the objects of templates as well as those of the scene, so a bad
        // reference in a template is found even if the template is not placed. Resolution fills in
        // references and adds no objects, so the references into the plan taken here stay good.
        for (std::size_t i = 0; i < plan_.objects.size(); ++i) {
            for (PlannedComponent& component : plan_.objects[i].components) {
                for (PlannedField& field : component.fields) {
                    const std::string& file =
                        plan_.objects[i].file.empty() ? plan_.file : plan_.objects[i].file;
                    DiagnosticScope scope{file, plan_.objects[i].path, component.type->name(),
                                          field.field->name};
                    ResolveValue(field.value, *field.field, plan_.objects[i].tree, scope);
                }
            }
        }
    }

    void ResolveValue(PlannedValue& value, const FieldDescription& field, int tree,
                      const DiagnosticScope& scope) {
        // The elements of an array are planned values themselves, each with its own jsonPath, so a
        // finding names the element and not just the field.
        for (PlannedValue& element : value.elements) {
            ResolveValue(element, field, tree, scope);
        }
        if (value.reference) {
            // The parsed document of an included file is gone by now, so this reader stands on a
            // null value and serves to report at the stored path.
            static const Json kNull;
            JsonReader at(kNull, value.jsonPath, scope, plan_.diagnostics);
            Resolve(*value.reference, field, tree, at);
        }
    }

    // A reference that came with a template copy resolves where the template wrote it (whose own
    // resolution reports its problems) and is then pointed into the copy.
    void Resolve(PlannedReference& reference, const FieldDescription& field, int tree,
                 const JsonReader& at) {
        if (reference.copies.empty()) {
            ResolveWritten(reference, field, tree, at);
            return;
        }
        // Findings go into this local list and are dropped; otherwise each placement of a template
        // would repeat its bad references.
        std::vector<Diagnostic> reported;
        static const Json kNull;
        const JsonReader quiet(kNull, at.path(), at.scope(), reported);
        // writtenIn takes the place of the copy's own tree, so that a path starts in the template
        // it was written in. FollowCopies works on the target found here and so comes second.
        ResolveWritten(reference, field, reference.writtenIn, quiet);
        FollowCopies(reference);
    }

    void ResolveWritten(PlannedReference& reference, const FieldDescription& field, int tree,
                        const JsonReader& at) {
        using Form = PlannedReference::Form;
        using Target = PlannedReference::Target;
        const bool wantsTransform = field.kind == FieldKind::TransformRef;
        // ReadReference let through just the forms that suit the field's kind, so the cases below
        // need not test that pairing.
        switch (reference.form) {
            case Form::Template: {
                int index = FindTemplate(reference.name);
                if (index < 0) {
                    at.Error("dangling reference: no template '" + reference.name + "'");
                    return;
                }
                const int root = plan_.templateRoots[static_cast<std::size_t>(index)];
                // On a component field a template stands for a component on its root object; the
                // objects below the root are not searched.
                if (field.kind == FieldKind::ComponentRef) {
                    ResolveComponentOn(root, reference, field, at);
                    return;
                }
                reference.object = root;
                reference.target = wantsTransform ? Target::Transform : Target::Object;
                return;
            }
            case Form::Asset: {
                int index = FindAsset(reference.name);
                if (index < 0) {
                    at.Error("dangling reference: no asset '" + reference.name + "'");
                    return;
                }
                const PlannedAsset& asset = plan_.assets[static_cast<std::size_t>(index)];
                // Assets of all kinds share one set of names, so an asset that is found may still
                // be of a kind the field cannot hold.
                if (!field.target.accepts(asset.asset.get())) {
                    at.Error("asset '" + reference.name + "' is of kind " + asset.kind->name +
                             "; the field takes " + registry_.NameOf(field.target.type));
                    return;
                }
                reference.asset = index;
                reference.target = Target::Asset;
                return;
            }
            case Form::Object: {
                reference.object = FindObject(reference.name, tree, at);
                reference.target = wantsTransform ? Target::Transform : Target::Object;
                return;
            }
            case Form::Component:
                ResolveComponent(reference, field, tree, at);
                return;
        }
    }

    void ResolveComponent(PlannedReference& reference, const FieldDescription& field, int tree,
                          const JsonReader& at) {
        const int object = FindObject(reference.name, tree, at);
        if (object >= 0) {
            ResolveComponentOn(object, reference, field, at);
        }
    }

    // The first component of `object` that fits the field (and the reference's type, if named).
    void ResolveComponentOn(int object, PlannedReference& reference, const FieldDescription& field,
                            const JsonReader& at) {
        const ComponentType* named = nullptr;
        if (!reference.typeName.empty()) {
            named = registry_.Find(reference.typeName);
            if (!named) {
                at.Error("unknown component type '" + reference.typeName + "'");
                return;
            }
            // An abstract type has no prototype to test. A mismatch then comes out in the search
            // below, which tests the prototypes of the object's own components.
            const Component* prototype = named->Prototype();
            if (prototype && !field.target.accepts(prototype)) {
                at.Error("type " + reference.typeName + " does not fit; the field takes " +
                         registry_.NameOf(field.target.type));
                return;
            }
        }
        // Transform is not in the components list, so the search below could not find it. The
        // object's index is enough to say which one is meant.
        if (named && named->type() == std::type_index(typeid(Transform))) {
            reference.object = object;
            reference.target = PlannedReference::Target::Transform;
            return;
        }
        const auto& components = plan_.objects[static_cast<std::size_t>(object)].components;
        for (std::size_t i = 0; i < components.size(); ++i) {
            const ComponentType& type = *components[i].type;
            // IsA lets a reference that names a base type match a component of a derived one. What
            // is stored is the component's place in its object's list, so that list must keep its
            // order from here on.
            if ((!named || type.IsA(*named)) && field.target.accepts(type.Prototype())) {
                reference.object = object;
                reference.component = static_cast<int>(i);
                reference.target = PlannedReference::Target::Component;
                return;
            }
        }
        const char* holder =
            reference.form == PlannedReference::Form::Template ? "template" : "object";
        at.Error("dangling reference: " + std::string(holder) + " '" + reference.name +
                 "' has no " + (named ? named->name() : registry_.NameOf(field.target.type)));
    }

    // A path names a root, then a child at each step. Inside a template it starts at that
    // template's root when the first name matches it, and at the scene's roots otherwise.
    int FindObject(const std::string& path, int tree, const JsonReader& at) {
        const std::vector<std::string_view> segments = SplitPath(path);
        for (std::string_view segment : segments) {
            if (segment.empty()) {
                at.Error("malformed object path '" + path + "'");
                return -1;
            }
        }
        std::vector<int> candidates;
        if (tree >= 0) {
            const int root = plan_.templateRoots[static_cast<std::size_t>(tree)];
            if (plan_.objects[static_cast<std::size_t>(root)].name == segments[0]) {
                candidates.push_back(root);
            }
        }
        // A path in a template can thus reach scene objects when its first name is not the root's.
        // When it is, the template's root hides a scene root of the same name.
        if (candidates.empty()) {
            candidates = plan_.sceneRoots;
        }
        int found = -1;
        std::string walked;
        // Each step must match exactly one candidate, whose children are the candidates of the
        // next. For "House/Door", House has to occur once among the starting objects and Door once
        // among its children. Any other outcome returns -1, so found is set when the loop runs to
        // its end.
        for (std::string_view segment : segments) {
            int matches = 0;
            for (int candidate : candidates) {
                if (plan_.objects[static_cast<std::size_t>(candidate)].name == segment) {
                    found = candidate;
                    ++matches;
                }
            }
            // Built before walked takes in this step, so it names the parent, as in: no object
            // 'Door' under 'House'. It is empty on the first step.
            const std::string under = walked.empty() ? "" : " under '" + walked + "'";
            if (matches == 0) {
                at.Error("dangling reference: no object '" + std::string(segment) + "'" + under);
                return -1;
            }
            if (matches > 1) {
                // Siblings with the same name are not an error by themselves; a reference that
                // would have to choose between them is.
                at.Error(fmt::format("ambiguous reference '{}': {} objects named '{}'{}", path,
                                     matches, segment, under));
                return -1;
            }
            walked += (walked.empty() ? "" : "/") + std::string(segment);
            candidates = plan_.objects[static_cast<std::size_t>(found)].children;
        }
        return found;
    }

    const ComponentRegistry& registry_;
    StagePlan& plan_;
    std::set<std::string> includedFiles_;
};

}  // namespace

// Compares description addresses, so the field must be the description the plan was made with.
// Null means the stage set no value for it. The pointer holds as long as fields is not changed.
const PlannedField* PlannedComponent::Find(const FieldDescription& field) const {
    for (const PlannedField& planned : fields) {
        if (planned.field == &field) {
            return &planned;
        }
    }
    return nullptr;
}

// Errors come back in plan.diagnostics and not through the return value, so a caller has to look
// there before using the plan. Text that does not parse gives one finding and an otherwise empty
// plan.
StagePlan PlanStage(std::string_view text, std::string file, const ComponentRegistry& registry) {
    StagePlan plan;
    plan.file = std::move(file);
    JsonTextError error;
    std::optional<Json> parsed = ParseJsonText<Json>(text, error);
    if (!parsed) {
        Diagnostic diagnostic;
        diagnostic.file = plan.file;
        diagnostic.line = error.line;
        diagnostic.column = error.column;
        diagnostic.jsonPath = error.path;
        diagnostic.message = error.message;
        plan.diagnostics.push_back(std::move(diagnostic));
        return plan;
    }
    // The readers work on this document while Read runs, so it is kept here until that returns.
    Json root = std::move(*parsed);
    try {
        Planner(registry, plan).Read(root);
    } catch (const Json::exception& error) {
        // Only reached through a reading bug; reported so that no input ends the process.
        Diagnostic diagnostic;
        diagnostic.file = plan.file;
        diagnostic.message = std::string("unreadable stage: ") + error.what();
        plan.diagnostics.push_back(std::move(diagnostic));
    }
    // Findings about values are made on the parsed document, which keeps no positions.
    for (Diagnostic& diagnostic : plan.diagnostics) {
        if (diagnostic.line == 0 && !diagnostic.jsonPath.empty() && diagnostic.file == plan.file) {
            if (const auto place = LocateJsonValue(text, diagnostic.jsonPath)) {
                std::tie(diagnostic.line, diagnostic.column) = *place;
            }
        }
    }
    return plan;
}

}  // namespace engine
