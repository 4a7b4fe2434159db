/*
 * Checks the stage loader from text to running objects. One fixture stage with every field kind is
 * loaded, copied and instantiated, and the values are compared each time. A table of broken stages
 * then checks that an error names its place and that nothing of the stage is built, and the
 * remaining tests cover template references, error positions, the order of errors and the order of
 * hooks. The types must be registered before a stage is loaded, which the fixture's SetUp does,
 * and the tests reach scene and log through the fixture's context.
 */
#include "SceneTestTypes.h"
#include "engine/anim/Animator.h"
#include "engine/core/DataAsset.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/StageLoader.h"
#include "engine/scene/StageTemplates.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <filesystem>

using engine::GameObject;
using engine::StageLoadResult;
using scene_tests::FieldZoo;
using scene_tests::Mood;

namespace {

// Fixtures lie beside this source file, so they are found whatever the working directory, as long
// as the path in __FILE__ still resolves.
std::filesystem::path Fixture(const char* name) {
    return std::filesystem::path(__FILE__).parent_path() / name;
}

std::string ReadFixture(const char* name) {
    std::string text;
    std::vector<engine::Diagnostic> diagnostics;
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a string cannot do.
    EXPECT_TRUE(engine::ReadStageFile(Fixture(name), text, diagnostics));
    return text;
}

class StageLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { scene_tests::RegisterSceneTestTypes(); }

    // The text comes from memory, so file need not exist: it is the name that diagnostics carry.
    // The line and column test counts on the default.
    StageLoadResult Load(const char* text, const char* file = "test.stage") {
        return engine::LoadStageFromText(text, file);
    }

    // GoogleTest makes a new fixture for each test, so each one begins with its own context. Tests
    // that expect an object count of 0 depend on it.
    testing_support::TestContext context;
};

// Checks every designer value that field-kinds.stage.json gives the component on "Zoo".
void ExpectZooValues(const FieldZoo& zoo, GameObject* other, GameObject* coin,
                     engine::DataAsset* walker) {
    // The expected values differ from FieldZoo's defaults, so a field that was skipped would show:
    // a new component has flag true, count 7 and label "zoo".
    EXPECT_FALSE(zoo.flag);
    EXPECT_EQ(zoo.count, -3);
    EXPECT_FLOAT_EQ(zoo.ratio, 2.5f);
    EXPECT_EQ(zoo.label, "hello");
    EXPECT_EQ(zoo.size, engine::Vec2(3, 4));
    EXPECT_EQ(zoo.offset, engine::Vec3(5, 6, 7));
    EXPECT_EQ(zoo.weights, engine::Vec4(1, 2, 3, 4));
    // Byte channels turn into fractions of 255: 128 gives about 0.502 and 64 about 0.251.
    EXPECT_EQ(zoo.tint, engine::Color(1.0f, 128 / 255.0f, 0.0f, 64 / 255.0f));
    EXPECT_EQ(zoo.mood, Mood::Angry);
    EXPECT_EQ(zoo.steps, (std::vector<float>{1.0f, 2.5f}));
    EXPECT_EQ(zoo.moods, (std::vector<Mood>{Mood::Sleepy, Mood::Calm}));
    // References are compared by address, so each must lead to the very object of the loaded stage
    // and not to one that merely looks like it.
    EXPECT_EQ(zoo.target.get(), other->transform()->GetChild(0)->gameObject());
    EXPECT_EQ(zoo.anchor.get(), other->transform());
    EXPECT_EQ(zoo.buddy.get(), other->GetComponent<FieldZoo>());
    EXPECT_EQ(zoo.prefab.get(), coin);
    EXPECT_EQ(zoo.controller.get(), walker);
    // Stops before the indexing below when the size is wrong. The fatal assertion leaves only this
    // helper; the calling test goes on.
    ASSERT_EQ(zoo.targets.size(), 3u);
    EXPECT_EQ(zoo.targets[0].get(), other);
    // An empty reference in the list keeps its place, so the entry after it stays at index 2.
    EXPECT_FALSE(zoo.targets[1]);
    EXPECT_EQ(zoo.targets[2].get(), coin);
}

// The same values are checked three times: after loading, after a plain field copy and after
// Instantiate. A check added to the shared helper therefore covers all three ways.
TEST_F(StageLoaderTest, EveryFieldKindSurvivesLoadingCopyingAndInstantiating) {
    StageLoadResult result = Load(ReadFixture("field-kinds.stage.json").c_str());
    ASSERT_TRUE(result.ok()) << result.Report();
    ASSERT_EQ(result.roots.size(), 2u);
    GameObject* zooObject = result.roots[0].get();
    GameObject* other = result.roots[1].get();
    GameObject* coin = result.FindTemplate("Coin");
    engine::DataAsset* walker = result.FindAsset("Walker");
    ASSERT_TRUE(coin && walker);
    // FindAsset gives the DataAsset base, so the cast proves the concrete kind.
    EXPECT_NE(dynamic_cast<engine::AnimatorController*>(walker), nullptr);

    EXPECT_EQ(result.settings.gravity, engine::Vec3(0, -20, 0));
    EXPECT_FLOAT_EQ(result.settings.fixedStep, 0.01f);
    // The layer's name leads to number 8, the same number that the first root object must carry
    // below.
    EXPECT_EQ(result.settings.LayerByName("Road"), 8);
    EXPECT_EQ(result.settings.screenWidth, 720);
    EXPECT_EQ(result.settings.screenHeight, 1280);
    EXPECT_EQ(result.settings.deviceProfile, "low-end");

    EXPECT_EQ(zooObject->layer(), 8);
    EXPECT_EQ(other->layer(), 3);
    EXPECT_EQ(other->tag(), "Player");
    EXPECT_EQ(zooObject->transform()->localPosition(), engine::Vec3(1, 2, 3));
    // The angle is read back from a floating-point rotation, so the check allows an error of 0.001
    // degrees.
    EXPECT_NEAR(zooObject->transform()->localEulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(zooObject->transform()->localScale(), engine::Vec3(2, 2, 2));
    EXPECT_FALSE(other->GetComponent<FieldZoo>()->enabled());
    EXPECT_FALSE(other->transform()->GetChild(0)->gameObject()->activeSelf());
    EXPECT_EQ(other->GetComponent<FieldZoo>()->tint, engine::Color(0.1f, 0.2f, 0.3f, 0.4f));

    const FieldZoo& zoo = *zooObject->GetComponent<FieldZoo>();
    ExpectZooValues(zoo, other, coin, walker);

    // The receiving component is new and holds only defaults, so the values found in it afterwards
    // came from CopyDeclaredFields.
    GameObject* blank = GameObject::Create("blank");
    auto* copied = blank->AddComponent<FieldZoo>();
    ASSERT_TRUE(engine::CopyDeclaredFields(zoo, *copied));
    ExpectZooValues(*copied, other, coin, walker);

    // Every target lies outside the copied tree, so each keeps it.
    GameObject* copy = engine::Instantiate(*zooObject);
    ASSERT_NE(copy, nullptr);
    ExpectZooValues(*copy->GetComponent<FieldZoo>(), other, coin, walker);
    // Layer and scale belong to the object and its transform, not to the component, so the helper
    // does not cover them.
    EXPECT_EQ(copy->layer(), 8);
    EXPECT_EQ(copy->transform()->localScale(), engine::Vec3(2, 2, 2));
}

// A template is a complete object that sits in the scene of the StageTemplates module. It counts
// as active itself but not in the hierarchy, so a copy can start active while the template sleeps.
TEST_F(StageLoaderTest, TemplatesStayOutOfTheActiveSceneAndAsleep) {
    StageLoadResult result = Load(ReadFixture("field-kinds.stage.json").c_str());
    ASSERT_TRUE(result.ok()) << result.Report();
    GameObject* coin = result.FindTemplate("Coin");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->scene(), &context.runtime().Module<engine::StageTemplates>().scene());
    EXPECT_TRUE(coin->activeSelf());
    EXPECT_FALSE(coin->activeInHierarchy());
    // Only the two objects of the stage are roots here; a template placed in this scene would be a
    // third.
    EXPECT_EQ(context.runtime().ActiveScene().roots().size(), 2u);
    EXPECT_EQ(engine::FindObjectOfType<FieldZoo>(), result.roots[0]->GetComponent<FieldZoo>());
    // Looking up the name does not reach the template's scene; the test gets hold of it through
    // the load result instead.
    EXPECT_EQ(GameObject::Find("Coin"), nullptr);
}

// One stage with a single error and the place where it has to be reported. objectPath, component
// and field are empty strings where the diagnostic names none, and message is a part of the
// expected text.
struct BrokenStage {
    const char* name;
    const char* text;
    const char* jsonPath;
    const char* objectPath;
    const char* component;
    const char* field;
    const char* message;
};

// Adds the table's parameter to the plain fixture, so these tests share its Load and context while
// the other tests stay free of a parameter.
class StageErrorTest : public StageLoaderTest, public ::testing::WithParamInterface<BrokenStage> {};

TEST_P(StageErrorTest, NamesFileJsonPathObjectComponentAndField) {
    const BrokenStage& broken = GetParam();
    // Both counts are taken before loading, since the checks at the end compare against them and
    // not against zero.
    const std::size_t objectsBefore = context.runtime().ActiveScene().objectCount();
    const std::size_t assetsBefore = engine::DataAssets::Count();

    StageLoadResult result = Load(broken.text, "broken.stage");

    ASSERT_FALSE(result.ok());
    // Exactly one: an error must not set off follow-up errors, such as a second message about a
    // component whose type is unknown.
    ASSERT_EQ(result.diagnostics.size(), 1u) << result.Report();
    const engine::Diagnostic& error = result.diagnostics[0];
    EXPECT_EQ(error.severity, engine::Severity::Error);
    EXPECT_EQ(error.file, "broken.stage");
    EXPECT_EQ(error.jsonPath, broken.jsonPath);
    EXPECT_EQ(error.objectPath, broken.objectPath);
    EXPECT_EQ(error.component, broken.component);
    EXPECT_EQ(error.field, broken.field);
    EXPECT_NE(error.message.find(broken.message), std::string::npos) << error.message;
    const std::string line = error.Format();
    EXPECT_NE(line.find("broken.stage"), std::string::npos) << line;
    EXPECT_NE(line.find(broken.message), std::string::npos) << line;
    // Loading logs the same line that Format gives, so the log names the file and the error
    // without the caller doing anything.
    EXPECT_TRUE(context.log().Contains(line));
    // All or nothing: the valid parts of the stage are not built either.
    EXPECT_TRUE(result.roots.empty());
    EXPECT_TRUE(result.templates.empty());
    EXPECT_EQ(context.runtime().ActiveScene().objectCount(), objectsBefore);
    // The scene's object count does not see assets, so they are counted apart. AssetOfAnotherKind,
    // for one, holds a valid Note that must not remain.
    EXPECT_EQ(engine::DataAssets::Count(), assetsBefore);
}

// Array indices in the paths count from zero, so components/1 in UnknownType is the Jetpack after
// a valid FieldZoo. An error in a list names the element in the path but the whole field in field:
// steps/1 against steps. Messages about unknown fields list the known ones in registration order,
// base fields first, so a change to the registration can change the expected texts. MalformedJson
// has no path, as there is no parsed tree to point into. NumberBeyondADouble has a path but no
// object, unlike UnknownLayerName.
INSTANTIATE_TEST_SUITE_P(
    Table, StageErrorTest,
    ::testing::Values(
        BrokenStage{"UnknownType",
                    R"({"objects": [{"name": "A", "children": [{"name": "B",
                        "components": [{"type": "FieldZoo"}, {"type": "Jetpack"}]}]}]})",
                    "/objects/0/children/0/components/1/type", "A/B", "Jetpack", "",
                    "unknown component type 'Jetpack'"},
        BrokenStage{"UnknownField",
                    R"({"objects": [{"name": "A",
                        "components": [{"type": "FieldZoo", "sped": 2}]}]})",
                    "/objects/0/components/0/sped", "A", "FieldZoo", "sped",
                    "unknown field 'sped'; the fields of FieldZoo are: flag, count, ratio, "},
        BrokenStage{"UnknownFieldOfADerivedType",
                    R"({"objects": [{"name": "A",
                        "components": [{"type": "FieldZooChild", "extr": 2}]}]})",
                    "/objects/0/components/0/extr", "A", "FieldZooChild", "extr",
                    "buddy, prefab, controller, targets, extra"},
        BrokenStage{"UnknownFieldOfATypeWithBaseFieldsOnly",
                    R"({"objects": [{"name": "A",
                        "components": [{"type": "MeshRenderer", "material": null}]}]})",
                    "/objects/0/components/0/material", "A", "MeshRenderer", "material",
                    "unknown field 'material'; the fields of MeshRenderer are: sharedMaterial, "
                    "hideFlags"},
        BrokenStage{"WrongKind",
                    R"({"objects": [{"name": "A",
                        "components": [{"type": "FieldZoo", "ratio": "fast"}]}]})",
                    "/objects/0/components/0/ratio", "A", "FieldZoo", "ratio",
                    "expected a number, got a string"},
        BrokenStage{"FractionForAnInt",
                    R"({"objects": [{"name": "A",
                        "components": [{"type": "FieldZoo", "count": 1.5}]}]})",
                    "/objects/0/components/0/count", "A", "FieldZoo", "count",
                    "expected an integer, got a fractional number"},
        BrokenStage{"WrongArrayElement",
                    R"({"objects": [{"name": "A",
                        "components": [{"type": "FieldZoo", "steps": [1, true]}]}]})",
                    "/objects/0/components/0/steps/1", "A", "FieldZoo", "steps",
                    "expected a number, got a boolean"},
        BrokenStage{"VectorOutsideItsRange",
                    R"({"objects": [{"name": "A",
                        "components": [{"type": "FieldZoo", "size": [3, -1]}]}]})",
                    "/objects/0/components/0/size", "A", "FieldZoo", "size",
                    "-1 is outside the range 0..100 of 'size'"},
        BrokenStage{"ArrayElementOutsideItsRange",
                    R"({"objects": [{"name": "A",
                        "components": [{"type": "FieldZoo", "steps": [1, 1e30]}]}]})",
                    "/objects/0/components/0/steps/1", "A", "FieldZoo", "steps",
                    "1e+30 is outside the range 0..100 of 'steps'"},
        BrokenStage{"FixedStepThatWouldNeverEnd",
                    R"({"settings": {"fixedStep": 1e-30}, "objects": []})", "/settings/fixedStep",
                    "", "", "", "fixedStep 1e-30 is outside the range 0.001..0.1"},
        BrokenStage{"GravityBeyondAFloat",
                    R"({"settings": {"gravity": [0, 1e300, 0]}, "objects": []})",
                    "/settings/gravity/1", "", "", "",
                    "number out of range: 1e+300 is beyond a float's range, -3.4028235e+38.."},
        BrokenStage{"ScreenSizeBeyondAnInt",
                    R"({"settings": {"screenWidth": 10000000000}, "objects": []})",
                    "/settings/screenWidth", "", "", "",
                    "integer out of range: 10000000000 is outside -2147483648..2147483647"},
        BrokenStage{"IgnoredLayersThatAreNoPair",
                    R"({"settings": {"ignoreLayerCollisions": [[8, 9, 10]]}, "objects": []})",
                    "/settings/ignoreLayerCollisions/0", "", "", "",
                    "expected a pair of layers, as [\"Ragdoll\", 11], got an array"},
        BrokenStage{"IgnoredLayerWithoutAName",
                    R"({"settings": {"layers": {"8": "Road"},
                        "ignoreLayerCollisions": [["Road", "Ragdoll"]]}, "objects": []})",
                    "/settings/ignoreLayerCollisions/0/1", "", "", "",
                    "unknown layer name 'Ragdoll'"},
        BrokenStage{"UnknownEnumValue",
                    R"({"objects": [{"name": "A",
                        "components": [{"type": "FieldZoo", "mood": "Grumpy"}]}]})",
                    "/objects/0/components/0/mood", "A", "FieldZoo", "mood",
                    "unknown value 'Grumpy' of Mood (one of Calm, Angry, Sleepy)"},
        BrokenStage{"BadColour",
                    R"({"objects": [{"name": "A",
                        "components": [{"type": "FieldZoo", "tint": "#12345"}]}]})",
                    "/objects/0/components/0/tint", "A", "FieldZoo", "tint",
                    "colours are \"#RRGGBBAA\" or [r, g, b, a]"},
        BrokenStage{"DanglingObject",
                    R"({"objects": [{"name": "A", "children": [{"name": "B"}],
                        "components": [{"type": "FieldZoo", "target": {"object": "A/C"}}]}]})",
                    "/objects/0/components/0/target", "A", "FieldZoo", "target",
                    "dangling reference: no object 'C' under 'A'"},
        BrokenStage{"DanglingComponent",
                    R"({"objects": [{"name": "A"}, {"name": "B",
                        "components": [{"type": "FieldZoo", "buddy": {"component": "A"}}]}]})",
                    "/objects/1/components/0/buddy", "B", "FieldZoo", "buddy",
                    "dangling reference: object 'A' has no FieldZoo"},
        BrokenStage{"TemplateWithoutTheComponent",
                    R"({"templates": [{"name": "T"}],
                        "objects": [{"name": "A", "components": [{"type": "FieldZoo",
                        "buddy": {"template": "T"}}]}]})",
                    "/objects/0/components/0/buddy", "A", "FieldZoo", "buddy",
                    "dangling reference: template 'T' has no FieldZoo"},
        BrokenStage{"DanglingTemplate",
                    R"({"objects": [{"name": "A", "components": [{"type": "FieldZoo",
                        "targets": [null, {"template": "Nope"}]}]}]})",
                    "/objects/0/components/0/targets/1", "A", "FieldZoo", "targets",
                    "dangling reference: no template 'Nope'"},
        BrokenStage{"DanglingAsset",
                    R"({"objects": [{"name": "A", "components": [{"type": "FieldZoo",
                        "controller": {"asset": "Nope"}}]}]})",
                    "/objects/0/components/0/controller", "A", "FieldZoo", "controller",
                    "dangling reference: no asset 'Nope'"},
        BrokenStage{"AmbiguousPath",
                    R"({"objects": [{"name": "A", "children": [{"name": "B"}, {"name": "B"}]},
                        {"name": "C", "components": [{"type": "FieldZoo",
                        "anchor": {"object": "A/B"}}]}]})",
                    "/objects/1/components/0/anchor", "C", "FieldZoo", "anchor",
                    "ambiguous reference 'A/B': 2 objects named 'B' under 'A'"},
        BrokenStage{"ObjectWhereTemplateNeeded",
                    R"({"objects": [{"name": "A", "components": [{"type": "FieldZoo",
                        "prefab": {"object": "A"}}]}]})",
                    "/objects/0/components/0/prefab", "A", "FieldZoo", "prefab",
                    "expected a template reference ({\"template\": ...} or null)"},
        BrokenStage{"AssetOfAnotherKind",
                    R"({"assets": [{"type": "Note", "name": "N", "text": "hi"}],
                        "objects": [{"name": "A", "components": [{"type": "FieldZoo",
                        "controller": {"asset": "N"}}]}]})",
                    "/objects/0/components/0/controller", "A", "FieldZoo", "controller",
                    "asset 'N' is of kind Note; the field takes AnimatorController"},
        BrokenStage{"ComponentOfAnotherType",
                    R"({"objects": [{"name": "A", "components": [{"type": "FieldZoo",
                        "buddy": {"component": "A", "type": "Animator"}}]}]})",
                    "/objects/0/components/0/buddy", "A", "FieldZoo", "buddy",
                    "type Animator does not fit; the field takes FieldZoo"},
        BrokenStage{"UnknownLayerName", R"({"objects": [{"name": "A", "layer": "Water"}]})",
                    "/objects/0/layer", "A", "", "", "unknown layer name 'Water'"},
        BrokenStage{"UnknownAssetKind", R"({"assets": [{"type": "Shader", "name": "S"}]})",
                    "/assets/0/type", "", "", "", "unknown asset type 'Shader'"},
        BrokenStage{"BrokenAsset",
                    R"({"assets": [{"type": "AnimatorController", "name": "C",
                        "states": [{"name": "Idle", "loop": "yes"}]}]})",
                    "/assets/0/states/0/loop", "", "", "", "expected a boolean, got a string"},
        BrokenStage{"TransformAsAComponent",
                    R"({"objects": [{"name": "A", "components": [{"type": "Transform"}]}]})",
                    "/objects/0/components/0/type", "A", "Transform", "",
                    "Transform is given by position, rotation and scale"},
        BrokenStage{"MalformedJson", "{\n  \"objects\": [\n    {\"name\": \"A\",, }\n  ]\n}", "",
                    "", "", "", "malformed JSON"},
        BrokenStage{"NumberBeyondADouble",
                    R"({"objects": [{"name": "A", "position": [0, 1e400, 0]}]})",
                    "/objects/0/position/1", "", "", "", "number too large: '1e400'"}),
    [](const ::testing::TestParamInfo<BrokenStage>& info) { return info.param.name; });

// buddy takes a component, yet the reference names a whole template: the loader picks the FieldZoo
// on it, by the field's own type or by the type written out. The recorder placed first in Unit
// shows that it does not simply take the first component.
TEST_F(StageLoaderTest, ComponentFieldsNameATemplatesComponentThatCopiesAreMadeFrom) {
    StageLoadResult result = Load(R"({
        "templates": [{"name": "Unit", "components": [{"type": "StageRecorder"},
                                                      {"type": "FieldZoo", "count": 7}]}],
        "objects": [{"name": "A", "components": [
            {"type": "FieldZoo", "buddy": {"template": "Unit"}},
            {"type": "FieldZoo", "buddy": {"template": "Unit", "type": "FieldZoo"}}]}]})");
    ASSERT_TRUE(result.ok()) << result.Report();
    GameObject* unit = result.FindTemplate("Unit");
    ASSERT_NE(unit, nullptr);
    // A carries two FieldZoo components, one for each way of writing the reference, and both have
    // to be checked.
    std::vector<FieldZoo*> zoos = result.roots[0]->GetComponents<FieldZoo>();
    ASSERT_EQ(zoos.size(), 2u);
    for (FieldZoo* zoo : zoos) {
        EXPECT_EQ(zoo->buddy.get(), unit->GetComponent<FieldZoo>());
    }
    // The reference leads to the template's component and from there to its object, so a component
    // field is enough to make copies.
    GameObject* copy = engine::Instantiate(*zoos[0]->buddy->gameObject());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetComponent<FieldZoo>()->count, 7);
}

TEST_F(StageLoaderTest, MalformedJsonGivesLineAndColumn) {
    StageLoadResult result = Load("{\n  \"objects\": [\n    {\"name\": \"A\",, }\n  ]\n}");
    ASSERT_EQ(result.diagnostics.size(), 1u);
    // Line and column count from 1. On the third line the first comma is at column 17 and the
    // second, where a key was due, at column 18.
    EXPECT_EQ(result.diagnostics[0].line, 3);
    EXPECT_EQ(result.diagnostics[0].column, 18);
    // rfind with position 0 tests for a prefix, so the line must start with the file, line and
    // column.
    EXPECT_EQ(result.diagnostics[0].Format().rfind("test.stage:3:18: error: malformed JSON", 0), 0u)
        << result.diagnostics[0].Format();
}

TEST_F(StageLoaderTest, ReportsEveryErrorOfTheFile) {
    // Five errors over two root objects: a bad component does not stop the reading of the next
    // one, of the tag or of the child.
    StageLoadResult result = Load(R"({"objects": [
        {"name": "A", "components": [{"type": "Nope"}, {"type": "FieldZoo", "count": "x",
         "target": {"object": "Missing"}}]},
        {"name": "B", "tag": 5, "children": [{"name": "C", "mystery": 1}]}]})");
    std::vector<std::string> paths;
    for (const engine::Diagnostic& diagnostic : result.diagnostics) {
        paths.push_back(diagnostic.jsonPath);
    }
    // The unresolved target comes last although its object comes first in the file: references are
    // reported after the wrong types, values and keys of all objects.
    EXPECT_EQ(paths,
              (std::vector<std::string>{
                  "/objects/0/components/0/type", "/objects/0/components/1/count", "/objects/1/tag",
                  "/objects/1/children/0/mystery", "/objects/0/components/1/target"}));
    // A, B and C have valid names, yet none of them is built once the file has an error.
    EXPECT_EQ(context.runtime().ActiveScene().objectCount(), 0u);
}

TEST_F(StageLoaderTest, HooksRunAfterTheWholeTreeExistsParentsFirstComponentsInOrder) {
    testing_support::Journal journal;
    // Connected before loading, because OnValidate, Awake and OnEnable already run inside Load.
    scene_tests::StageRecorder::journal = &journal;
    StageLoadResult result = Load(R"({"objects": [
        {"name": "P", "components": [{"type": "StageRecorder", "label": "p1"},
                                     {"type": "StageRecorder", "label": "p2"}],
         "children": [{"name": "C", "components": [{"type": "StageRecorder", "label": "c"}]},
                      {"name": "Off", "active": false,
                       "components": [{"type": "StageRecorder", "label": "off"}]}]},
        {"name": "Q", "components": [{"type": "StageRecorder", "label": "q"}]}]})");
    ASSERT_TRUE(result.ok()) << result.Report();
    // A copy, since Step appends to the same journal; its size marks where the first frame's
    // entries begin.
    const std::vector<std::string> afterLoad = journal.entries();
    context.Step();
    // The journal is local to this test, and the static pointer would outlive it.
    scene_tests::StageRecorder::journal = nullptr;

    // OnValidate finishes for the whole stage before the first Awake, and also reaches the
    // inactive Off. Then each active component gets Awake directly followed by its own OnEnable:
    // P's two first, then its child C, and Q last.
    EXPECT_EQ(afterLoad, (std::vector<std::string>{
                             "p1.OnValidate", "p2.OnValidate", "c.OnValidate", "off.OnValidate",
                             "q.OnValidate", "p1.Awake", "p1.OnEnable", "p2.Awake", "p2.OnEnable",
                             "c.Awake", "c.OnEnable", "q.Awake", "q.OnEnable"}));
    // Thirteen entries come from loading, five OnValidate and four pairs of Awake and OnEnable;
    // what follows them belongs to the frame.
    const std::vector<std::string> firstFrame(journal.entries().begin() + afterLoad.size(),
                                              journal.entries().end());
    // All Starts come before the first Update, in the same order as the Awakes, and Off is missing
    // from both.
    EXPECT_EQ(firstFrame,
              (std::vector<std::string>{"p1.Start", "p2.Start", "c.Start", "q.Start", "p1.Update",
                                        "p2.Update", "c.Update", "q.Update"}));
}

TEST_F(StageLoaderTest, UnreadableFileIsAnError) {
    // LoadStage opens the path itself, unlike the fixture's Load. A failed read ends as a
    // diagnostic in the result, like an error in the content, and carries the path as its file.
    StageLoadResult result = engine::LoadStage("/nonexistent/stage.json");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.diagnostics[0].file, "/nonexistent/stage.json");
    EXPECT_NE(result.diagnostics[0].message.find("cannot read"), std::string::npos);
}

}  // namespace
