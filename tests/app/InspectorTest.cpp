/*
 * Exercises the inspector's parts against a small stage loaded from JSON: listing the hierarchy,
 * reading and editing fields, copying objects as stage JSON, picking by screen point and holding
 * frames. The fixture loads the stage before each test, and tests that need another one clear the
 * scene and load their own. Objects are reached by path, and their components through the same
 * registry descriptions that the edits use. The copy tests go full circle: copy, clear, load the
 * copy, then compare.
 */
#include "app/InspectorFields.h"
#include "app/InspectorPick.h"
#include "app/InspectorState.h"
#include "app/InspectorTree.h"
#include "app/ObjectPath.h"
#include "engine/math/Bounds.h"
#include "engine/path/RoadMesh.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Ray.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/EngineComponents.h"
#include "engine/scene/StageLoader.h"
#include "game/GameComponents.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using Json = nlohmann::ordered_json;

// The two crates share a name, so paths need an index to reach the second. That one is inactive
// and has a child, which shows how the state passes down. The first crate and the pole both lie
// straight ahead of the camera, at z 10 and z 40, so the crate hides the pole from a pick at the
// centre of the 100 by 100 screen.
constexpr const char* kStage = R"({
  "settings": {"screenWidth": 100, "screenHeight": 100, "layers": {"8": "Road"}},
  "objects": [
    {"name": "Main Camera", "tag": "MainCamera",
     "components": [{"type": "Camera", "fieldOfView": 50, "clearFlags": "SolidColor"}]},
    {"name": "Stage", "children": [
      {"name": "Crate", "position": [0, 0, 10], "layer": "Road",
       "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]},
      {"name": "Crate", "position": [30, 0, 10], "active": false,
       "children": [{"name": "Lid"}]}
    ]},
    {"name": "Pole", "components": [{"type": "CapsuleCollider", "center": [0, 0, 40]}]}
  ]
})";

// Holds the loaded stage and short ways to reach its objects, components and field descriptions. A
// test may call Load() again to undo its changes, but references taken before that belong to the
// cleared scene and must be fetched anew.
class InspectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The component types must be registered before the load, which finds them by the names in
        // the JSON.
        engine::RegisterEngineComponents();
        Load();
    }

    // The stage afresh, in place of what the scene holds.
    void Load() {
        engine::Runtime::Current().ActiveScene().Clear();
        const engine::StageLoadResult result = engine::LoadStageFromText(kStage, "inspector");
        ASSERT_TRUE(result.ok()) << result.Report();
        context_.Step();
    }

    // The path must name an object in the scene. Without an index, "Stage/Crate" means the first
    // of the two crates; "Stage/Crate[1]" is the second.
    static engine::GameObject& Object(const char* path) {
        engine::GameObject* object = app::FindByPath(path);
        EXPECT_NE(object, nullptr) << path;
        return *object;
    }

    template <class T>
    static T& Component(const char* path) {
        return *Object(path).GetComponent<T>();
    }

    // Since typeid on a reference gives the object's actual type, a plain Component& to a camera
    // still finds the camera's fields. The name must be one of that type's fields.
    static const engine::FieldDescription& Field(const engine::Component& component,
                                                 const char* name) {
        const engine::ComponentType* type =
            engine::ComponentRegistry::Global().Find(typeid(component));
        return *type->FindField(name);
    }

    // Built before SetUp() runs, so the context is in place when the stage loads. Tests also read
    // its log.
    testing_support::TestContext context_;
};

// Rows come depth first, with siblings in stage order. Lid's own JSON does not switch it off, yet
// its row reads inactive because its parent is.
TEST_F(InspectorTest, HierarchyListsParentsBeforeChildrenWithTheirDepth) {
    struct Expected {
        std::string name;
        int depth;
        bool hasChildren;
        bool active;
    };
    const std::vector<Expected> expected = {
        {"Main Camera", 0, false, true}, {"Stage", 0, true, true}, {"Crate", 1, false, true},
        {"Crate", 1, true, false},       {"Lid", 2, false, false}, {"Pole", 0, false, true}};
    const std::vector<app::HierarchyRow> rows =
        app::HierarchyRows(engine::Runtime::Current().ActiveScene());
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].name, expected[i].name);
        EXPECT_EQ(rows[i].depth, expected[i].depth);
        EXPECT_EQ(rows[i].hasChildren, expected[i].hasChildren);
        EXPECT_EQ(rows[i].active, expected[i].active);
    }
    // The name alone cannot tell the two crates apart, so the row's object is compared by address.
    EXPECT_EQ(rows[3].object.get(), &Object("Stage/Crate[1]"));
}

TEST_F(InspectorTest, FieldRowsReadLiveValuesAsAStageFileSpellsThem) {
    engine::Camera& camera = Component<engine::Camera>("Main Camera");
    // Set directly on the component after loading, so the row can only show 65.5 if it reads the
    // live value. The number is exact as a float and so compares equal to the double.
    camera.fieldOfView = 65.5f;
    const std::vector<app::ComponentRows> components = app::ComponentRowsOf(Object("Main Camera"));
    ASSERT_EQ(components.size(), 1u);
    EXPECT_EQ(components[0].type->name(), "Camera");
    Json values;
    for (const app::FieldRow& row : components[0].fields) {
        values[row.field->name] = row.value;
        EXPECT_TRUE(row.editable) << row.field->name;
    }
    EXPECT_EQ(values["fieldOfView"], 65.5);
    EXPECT_EQ(values["clearFlags"], "SolidColor");
    // A set of flags reads as an array of names, where a plain enum such as clearFlags reads as
    // one name.
    EXPECT_TRUE(values["depthTextureMode"].is_array());
}

// Edits go through the stage loader's reading: what a stage file refuses, the inspector refuses
// with the same words, and the component keeps its value.
TEST_F(InspectorTest, EditsAreReadAndCheckedAsStageFileValues) {
    struct Case {
        const char* object;
        const char* field;
        Json value;
        const char* error;  // empty: accepted
        Json after;         // the field's value afterwards, as its row shows it
    };
    const Case cases[] = {
        {"Main Camera", "fieldOfView", 70, "", 70},
        {"Main Camera", "fieldOfView", 200, "outside the range 1..179", 50},
        {"Main Camera", "fieldOfView", "wide", "expected", 50},
        {"Main Camera", "clearFlags", "Skybox", "", "Skybox"},
        {"Main Camera", "clearFlags", "Stars", "unknown value 'Stars'", "SolidColor"},
        {"Main Camera", "depthTextureMode", Json::array({"Depth"}), "", Json::array({"Depth"})},
        {"Stage/Crate", "size", Json::array({1, 2, 3}), "", Json::array({1, 2, 3})},
        {"Stage/Crate", "size", Json::array({1, 2}), "3", Json::array({2, 2, 2})},
        {"Stage/Crate", "isTrigger", true, "", true},
        {"Pole", "direction", 5, "outside the range 0..2", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object) + "." + c.field + " = " + c.value.dump());
        // Each case starts from a fresh stage, so a refused edit must leave the loaded value:
        // after the Skybox case, the refused "Stars" still expects SolidColor.
        Load();
        engine::GameObject& object = Object(c.object);
        // Copied, not bound by reference, because the vector that front() points into is gone at
        // the end of this statement.
        const app::ComponentRows rows = app::ComponentRowsOf(object).front();
        const engine::FieldDescription& field = Field(*rows.component, c.field);
        const std::string error = app::EditField(*rows.component, field, c.value);
        if (std::string(c.error).empty()) {
            EXPECT_EQ(error, "");
        } else {
            // The expected text is only a fragment of the message: a size of two numbers is
            // refused with words that mention "3".
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
        // Read through the field again, since the rows were taken before the edit.
        EXPECT_EQ(app::StageJsonValue(field.get(*rows.component), field), c.after);
    }
}

// An empty string means the edit was accepted. The refused rotation must leave the transform at
// its loaded zero angles.
TEST_F(InspectorTest, TransformEditsAreReadAsAnObjectsKeys) {
    engine::Transform& crate = *Object("Stage/Crate").transform();
    EXPECT_EQ(app::EditTransform(crate, app::TransformKey::Position, Json::array({1, 2, 3})), "");
    EXPECT_EQ(crate.localPosition(), engine::Vec3(1, 2, 3));
    EXPECT_EQ(app::EditTransform(crate, app::TransformKey::Scale, Json::array({2, 2, 2})), "");
    EXPECT_EQ(crate.localScale(), engine::Vec3(2.0f));
    EXPECT_NE(app::EditTransform(crate, app::TransformKey::Rotation, "sideways"), "");
    EXPECT_EQ(app::TransformValue(crate, app::TransformKey::Rotation), engine::Vec3(0.0f));
}

// A copied object pastes into a stage file and loads as it was, edits included, and lists only
// what differs from what the loader assumes.
TEST_F(InspectorTest, ACopiedObjectLoadsBackAsItWas) {
    engine::GameObject& camera = Object("Main Camera");
    ASSERT_EQ(app::EditField(*camera.GetComponent<engine::Camera>(),
                             Field(*camera.GetComponent<engine::Camera>(), "fieldOfView"), 72.5),
              "");
    camera.transform()->SetLocalPosition({0.0f, 3.0f, -4.0f});
    const Json copied = app::ObjectAsStageJson(camera);
    // The scale and near plane were never changed, so the copy omits them and the loader fills in
    // the same values.
    EXPECT_FALSE(copied.contains("scale"));
    EXPECT_FALSE(copied["components"][0].contains("nearClipPlane"));
    const Json crate = app::ObjectAsStageJson(Object("Stage/Crate[1]"));
    EXPECT_EQ(crate["active"], false);
    EXPECT_EQ(crate["children"][0]["name"], "Lid");
    EXPECT_EQ(app::ObjectAsStageJson(Object("Stage/Crate"))["layer"], "Road");

    // The copies are plain JSON and outlive the scene. The camera reference above does not, so the
    // pasted object is looked up again below.
    engine::Runtime::Current().ActiveScene().Clear();
    const Json stage = {{"settings", {{"layers", {{"8", "Road"}}}}},
                        {"objects", Json::array({copied, crate})}};
    const engine::StageLoadResult result = engine::LoadStageFromText(stage.dump(), "pasted");
    ASSERT_TRUE(result.ok()) << result.Report();
    engine::GameObject& pasted = Object("Main Camera");
    EXPECT_FLOAT_EQ(pasted.GetComponent<engine::Camera>()->fieldOfView, 72.5f);
    EXPECT_EQ(pasted.GetComponent<engine::Camera>()->clearFlags,
              engine::Camera::ClearFlags::SolidColor);
    EXPECT_EQ(pasted.transform()->localPosition(), engine::Vec3(0.0f, 3.0f, -4.0f));
    // Copying the pasted object must give the same JSON, which also covers the values not checked
    // one by one.
    EXPECT_EQ(app::ObjectAsStageJson(pasted), copied);
}

// A humanoid's figure renderer, its shadow and their meshes and materials are made by its body
// when it wakes: a copy leaves them out, so that it pastes into a stage that loads and dresses
// the body afresh.
TEST_F(InspectorTest, ACopiedHumanoidLeavesOutWhatItsBodyMakes) {
    // SetUp() registers only the engine's components, and HumanoidBody is one of the game's.
    game::RegisterGameComponents();
    engine::Runtime::Current().ActiveScene().Clear();
    const char* walker = R"({"objects": [{"name": "Walker",
        "components": [{"type": "HumanoidBody", "variant": 1}]}]})";
    ASSERT_TRUE(engine::LoadStageFromText(walker, "walker").ok());
    context_.Step();
    // Makes sure the body has added its renderer. Without it, the single component expected in the
    // copy would prove nothing.
    ASSERT_NE(Object("Walker").GetComponent<engine::SkinnedMeshRenderer>(), nullptr);
    const Json copied = app::ObjectAsStageJson(Object("Walker"));
    ASSERT_EQ(copied["components"].size(), 1u) << copied.dump();
    EXPECT_EQ(copied["components"][0]["type"], "HumanoidBody");

    engine::Runtime::Current().ActiveScene().Clear();
    const Json stage = {{"objects", Json::array({copied})}};
    const engine::StageLoadResult result = engine::LoadStageFromText(stage.dump(), "pasted");
    ASSERT_TRUE(result.ok()) << result.Report();
    context_.Step();
    const auto* figure = Object("Walker").GetComponent<engine::SkinnedMeshRenderer>();
    ASSERT_NE(figure, nullptr);
    EXPECT_NE(figure->sharedMesh(), nullptr);
    // The body has dressed itself a second time by now, and the copy still leaves out what it
    // made.
    EXPECT_EQ(app::ObjectAsStageJson(Object("Walker")), copied);
}

// A road's mesh holder gets its filter, renderer, mesh and tiled material copy from the road as
// it builds: a copy leaves them out, so it pastes into a stage that builds the road afresh.
TEST_F(InspectorTest, ACopiedRoadLeavesOutWhatItBuilds) {
    engine::Runtime::Current().ActiveScene().Clear();
    // A copied object refers to its material by name only, so the stage it is pasted into must
    // declare the asset itself.
    const Json assets = Json::array({{{"type", "material"}, {"name", "Track"}}});
    const char* road = R"({"assets": [{"type": "material", "name": "Track"}], "objects": [
        {"name": "Road", "components": [
          {"type": "PathCreator", "anchors": [[0, 0, 0], [0, 0, 20]]},
          {"type": "RoadMeshCreator", "pathCreator": {"component": "Road", "type": "PathCreator"},
           "roadMaterial": {"asset": "Track"}, "textureTileLength": 4}]}]})";
    ASSERT_TRUE(engine::LoadStageFromText(road, "road").ok());
    context_.Step();
    const Json copied = app::ObjectAsStageJson(Object("Road"));
    // The mesh holder itself stays in the copy as a bare child; only the components the road gave
    // it are left out.
    ASSERT_EQ(copied["children"].size(), 1u) << copied.dump();
    EXPECT_FALSE(copied["children"][0].contains("components")) << copied.dump();

    engine::Runtime::Current().ActiveScene().Clear();
    const Json stage = {{"assets", assets}, {"objects", Json::array({copied})}};
    const engine::StageLoadResult result = engine::LoadStageFromText(stage.dump(), "pasted");
    ASSERT_TRUE(result.ok()) << result.Report();
    context_.Step();
    const auto* pasted = Object("Road").GetComponent<engine::RoadMeshCreator>();
    ASSERT_NE(pasted->roadMaterialInstance(), nullptr);
    // The road is 20 long and a tile covers 4, so the texture repeats 20 / 4 = 5 times along it.
    // This shows that the pasted road was built and tiled afresh.
    EXPECT_FLOAT_EQ(pasted->roadMaterialInstance()->mainTextureScale().y, 5.0f);
    EXPECT_EQ(app::ObjectAsStageJson(Object("Road")), copied);
}

// The box reaches from 9 to 11 in z and from -1 to 1 in x and y. From the origin along z the entry
// is at 9; facing away, or passing at x = 5, misses. A ray that starts inside enters at 0, and one
// from x = -10 meets the side at x = -1 after 9.
TEST_F(InspectorTest, RayEntryMeetsBoxesFromOutsideAndInside) {
    const engine::Bounds box(engine::Vec3(0, 0, 10), engine::Vec3(2.0f));
    struct Case {
        engine::Ray ray;
        float entry;
    };
    const Case cases[] = {
        {{{0, 0, 0}, {0, 0, 1}}, 9.0f},    {{{0, 0, 0}, {0, 0, -1}}, -1.0f},
        {{{5, 0, 0}, {0, 0, 1}}, -1.0f},   {{{0, 0, 10}, {1, 0, 0}}, 0.0f},
        {{{-10, 0, 10}, {1, 0, 0}}, 9.0f},
    };
    for (const Case& c : cases) {
        // Every miss reads -1 here; the function promises only a negative number.
        EXPECT_FLOAT_EQ(std::max(app::RayEntry(c.ray, box), -1.0f), c.entry);
    }
}

// The crate wins at the centre because it is nearer than the pole. Once inactive it is passed over
// at once, with no step in between. The point near the corner meets no collider and gives null.
TEST_F(InspectorTest, APickFindsTheNearestColliderUnderThePoint) {
    const engine::Camera& camera = Component<engine::Camera>("Main Camera");
    EXPECT_EQ(app::PickAt(camera, {50.0f, 50.0f}), &Object("Stage/Crate"));
    Object("Stage/Crate").SetActive(false);
    EXPECT_EQ(app::PickAt(camera, {50.0f, 50.0f}), &Object("Pole"));
    EXPECT_EQ(app::PickAt(camera, {2.0f, 98.0f}), nullptr);
}

// The pause is remembered while the inspector is closed and takes hold when it opens. One Step()
// lets exactly one TakeFrame() through, after which frames are held again. Closing lets frames run
// despite the pause, and so does opening it with the pause lifted.
TEST_F(InspectorTest, FramesAreHeldOnlyWhileOpenAndPausedAndStepOneAtATime) {
    app::InspectorState state;
    state.SetPaused(true);
    EXPECT_TRUE(state.TakeFrame()) << "a closed inspector holds nothing";
    state.Toggle();
    EXPECT_FALSE(state.TakeFrame());
    state.Step();
    EXPECT_TRUE(state.TakeFrame());
    EXPECT_FALSE(state.TakeFrame());
    state.Toggle();
    EXPECT_TRUE(state.TakeFrame());
    state.Toggle();
    state.SetPaused(false);
    EXPECT_TRUE(state.TakeFrame());
}

// With nothing selected the copy is an empty string. The log line gives the path with its index,
// as the crate shares its name with a sibling. The selection does not keep its object alive: after
// the destroy and a step it reads null.
TEST_F(InspectorTest, TheSelectionEndsWithItsObjectAndCopiesAsJsonWithALogLine) {
    app::InspectorState state;
    EXPECT_EQ(state.CopySelection(), "");
    state.Select(&Object("Stage/Crate"));
    const Json copied = Json::parse(state.CopySelection());
    EXPECT_EQ(copied["name"], "Crate");
    EXPECT_TRUE(context_.log().Contains("inspector: copied 'Stage/Crate[0]' as stage JSON"))
        << ::testing::PrintToString(context_.log().texts());
    engine::Destroy(&Object("Stage/Crate"));
    context_.Step();
    EXPECT_EQ(state.selection(), nullptr);
}

}  // namespace
