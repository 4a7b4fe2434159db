/*
 * Feeds short stage texts to the stage loader and checks what comes out when objects are placed
 * from templates, some of them lent by included files. The fixture points the engine's content
 * folder at a temporary directory, so a test writes its include files first and loads afterwards.
 * Successful loads are judged by following pointers through the built objects, failed ones by the
 * first diagnostic and by nothing having been built. The last test runs the linter over the same
 * kind of text.
 */
#include "SceneTestTypes.h"
#include "engine/core/DataAsset.h"
#include "engine/scene/StageLinter.h"
#include "engine/scene/StageLoader.h"
#include "engine/store/ContentFolder.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

using engine::GameObject;
using engine::StageLoadResult;
using engine::Transform;
using scene_tests::FieldZoo;

namespace {

// Placed templates and included files, in a content folder of the test's own.
class TemplatePlacementTest : public ::testing::Test {
protected:
    // Type registration comes before any load, because the stage texts refer to component types by
    // name.
    void SetUp() override {
        scene_tests::RegisterSceneTestTypes();
        // The process id keeps test processes running at the same time out of each other's files.
        // Tests within one process reuse the same path, so it is emptied here as well as in
        // TearDown.
        content_ = std::filesystem::temp_directory_path() /
                   ("runner-placement-" + std::to_string(::getpid()));
        std::filesystem::remove_all(content_);
        engine::SetContentFolder(content_);
    }
    void TearDown() override {
        // The content folder is a setting outside the fixture, so it is put back before the
        // directory it names is deleted.
        engine::SetContentFolder({});
        std::filesystem::remove_all(content_);
    }

    // The path is relative to the content folder, written the same way as an include entry. The
    // stream is a temporary that closes at the end of its statement, so the text is on disk before
    // a following Load reads it.
    void Write(const std::string& relative, const std::string& text) {
        const std::filesystem::path file = content_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    // The second argument is the name that diagnostics carry for the main text. No such file is
    // written, and the rows of BrokenPlacement expect exactly this name.
    StageLoadResult Load(const std::string& text) {
        return engine::LoadStageFromText(text, "placing.stage");
    }

    // Returns null when the name is not found, so callers can assert on the result. The object
    // passed in must not be null itself.
    static GameObject* Child(const GameObject* object, const char* name) {
        Transform* found = object->transform()->Find(name);
        return found ? found->gameObject() : nullptr;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so it covers the whole of
    // each test, including the scene that the failure tests count objects in.
    testing_support::TestContext context;
    std::filesystem::path content_;
};

// A coin whose component points at its own child, at a scene object and at its own template.
constexpr const char* kCoinTemplate = R"({"name": "Coin", "tag": "Player", "position": [0, 1, 0],
    "components": [{"type": "FieldZoo", "count": 4, "ratio": 1.5,
                    "target": {"object": "Coin/Shine"}, "anchor": {"object": "Other"},
                    "prefab": {"template": "Coin"}}],
    "children": [{"name": "Shine", "position": [0, 0.5, 0]}]})";

TEST_F(TemplatePlacementTest, APlacedTemplateIsACopyWhoseInnerReferencesPointIntoIt) {
    StageLoadResult result = Load(std::string(R"({"templates": [)") + kCoinTemplate + R"(],
        "objects": [
          {"name": "Other"},
          {"template": "Coin", "name": "Coin A", "position": [3, 0, 0]},
          {"template": "Coin", "name": "Coin B", "active": false,
           "components": [{"type": "FieldZoo", "count": 9}, {"type": "StageRecorder"}],
           "children": [{"name": "Extra"}]}]})");
    ASSERT_TRUE(result.ok()) << result.Report();
    // Templates are not roots: three objects are listed, and the roots follow their order.
    ASSERT_EQ(result.roots.size(), 3u);
    GameObject* other = result.roots[0].get();
    GameObject* a = result.roots[1].get();
    GameObject* b = result.roots[2].get();

    EXPECT_EQ(a->name(), "Coin A");
    EXPECT_EQ(a->tag(), "Player") << "unnamed keys keep the template's value";
    // The placement's position replaces the template's as a whole. Coin has y = 1, but the copy
    // gets y = 0 from [3, 0, 0].
    EXPECT_EQ(a->transform()->localPosition(), engine::Vec3(3, 0, 0));
    const FieldZoo* zooA = a->GetComponent<FieldZoo>();
    ASSERT_NE(zooA, nullptr);
    EXPECT_EQ(zooA->count, 4);
    // The template spells this reference "Coin/Shine", yet the copy is called "Coin A". Looking
    // the path up again by name would miss, so the reference has to be carried over to the
    // matching child of the copy.
    EXPECT_EQ(zooA->target.get(), Child(a, "Shine"));
    EXPECT_EQ(zooA->anchor.get(), other->transform()) << "outside the template: kept";
    EXPECT_EQ(zooA->prefab.get(), a) << "the template's reference to itself names the copy";

    EXPECT_FALSE(b->activeSelf());
    const FieldZoo* zooB = b->GetComponent<FieldZoo>();
    // A listed component is matched to the template's by type. FieldZoo exists, so its count goes
    // from 4 to 9 and its ratio stays 1.5; StageRecorder has no match and is added.
    EXPECT_EQ(zooB->count, 9) << "the listed field changes";
    EXPECT_FLOAT_EQ(zooB->ratio, 1.5f) << "the others stay the template's";
    EXPECT_EQ(zooB->target.get(), Child(b, "Shine"));
    EXPECT_NE(b->GetComponent<scene_tests::StageRecorder>(), nullptr) << "a new type is added";
    // One FieldZoo shows that the override was merged into the copied component and not added
    // beside it.
    EXPECT_EQ(b->GetComponents<FieldZoo>().size(), 1u);
    // Children are appended: Shine from the template stays at index 0 and the listed Extra comes
    // after it.
    ASSERT_EQ(b->transform()->childCount(), 2);
    EXPECT_EQ(b->transform()->GetChild(1)->gameObject()->name(), "Extra");

    // Coin B's count of 9 must not write through to the template, which still holds 4 and still
    // points at its own Shine.
    const GameObject* original = result.FindTemplate("Coin");
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(original->GetComponent<FieldZoo>()->target.get(), Child(original, "Shine"));
    EXPECT_EQ(original->GetComponent<FieldZoo>()->count, 4);
}

// Two placements of Pair with two coins each give four copies, each reached through two rounds of
// copying. The first placement gives no name and so keeps "Pair".
TEST_F(TemplatePlacementTest, TemplatesPlacedInsideTemplatesFollowEveryCopy) {
    StageLoadResult result = Load(std::string(R"({"templates": [)") + kCoinTemplate + R"(,
          {"name": "Pair", "children": [{"template": "Coin", "name": "Left"},
                                        {"template": "Coin", "name": "Right"}]}],
        "objects": [{"name": "Other"}, {"template": "Pair"}, {"template": "Pair", "name": "P2"}]})");
    ASSERT_TRUE(result.ok()) << result.Report();
    for (const char* root : {"Pair", "P2"}) {
        for (const char* coin : {"Left", "Right"}) {
            SCOPED_TRACE(std::string(root) + "/" + coin);
            GameObject* placed = GameObject::Find(root);
            ASSERT_NE(placed, nullptr);
            GameObject* copy = Child(placed, coin);
            ASSERT_NE(copy, nullptr);
            const FieldZoo* zoo = copy->GetComponent<FieldZoo>();
            EXPECT_EQ(zoo->target.get(), Child(copy, "Shine"));
            // The self reference stops at the coin's own copy; it does not widen to the Pair
            // around it.
            EXPECT_EQ(zoo->prefab.get(), copy);
            EXPECT_EQ(zoo->anchor.get(), result.roots[0]->transform());
        }
    }
}

// The include paths start at the content folder, even inside a file that lies in templates/. The
// load goes from coins to shine, which names coins again and must not recurse. Shine has to be
// known before Coin, which places it. The stage's second entry is the same file spelled with "./",
// so it must be recognised or Glint and Shine would be defined twice. The first line of shine also
// needs the parser to accept a // comment.
TEST_F(TemplatePlacementTest, IncludedFilesLendTheirAssetsAndTemplatesOnceEach) {
    Write("templates/shine.stage.json", R"(// included by coins, which it includes back
        {"include": ["templates/coins.stage.json"],
         "assets": [{"type": "Note", "name": "Glint", "text": "glint"}],
         "templates": [{"name": "Shine", "components": [{"type": "FieldZoo", "label": "shine"}]}]})");
    Write("templates/coins.stage.json", R"({"include": ["templates/shine.stage.json"],
         "templates": [{"name": "Coin", "children": [{"template": "Shine"}]}]})");
    StageLoadResult result = Load(R"({"include": ["templates/coins.stage.json",
                                                  "templates/./shine.stage.json"],
        "objects": [{"template": "Coin", "name": "C1"}, {"template": "Shine"}]})");
    ASSERT_TRUE(result.ok()) << result.Report();
    EXPECT_NE(result.FindAsset("Glint"), nullptr);
    EXPECT_NE(result.FindTemplate("Coin"), nullptr);
    GameObject* shine = Child(result.roots[0].get(), "Shine");
    ASSERT_NE(shine, nullptr);
    EXPECT_EQ(shine->GetComponent<FieldZoo>()->label, "shine");
    EXPECT_EQ(result.roots[1]->name(), "Shine");
}

// One failing stage and where its first error must point. The file and jsonPath are compared
// exactly, the message as a substring. The name becomes part of the test's name, so it must be
// unique and made of letters and digits.
struct BrokenPlacement {
    const char* name;
    const char* stage;
    const char* file;
    const char* jsonPath;
    const char* message;
};

class BrokenPlacementTest : public TemplatePlacementTest,
                            public ::testing::WithParamInterface<BrokenPlacement> {};

TEST_P(BrokenPlacementTest, IsAnErrorAndBuildsNothing) {
    // The three files are written for each row, whether or not its stage includes them.
    Write("templates/objects.stage.json", R"({"objects": [{"name": "A"}]})");
    Write("templates/broken.stage.json",
          R"({"templates": [{"name": "T", "components": [{"type": "FieldZoo", "count": "x"}]}]})");
    Write("templates/malformed.stage.json", "{\"templates\": [,]}");
    const BrokenPlacement& broken = GetParam();
    StageLoadResult result = Load(broken.stage);
    ASSERT_FALSE(result.ok());
    ASSERT_FALSE(result.diagnostics.empty());
    // Later diagnostics are not compared, so a row may cause follow-up errors, but the root cause
    // has to come first.
    const engine::Diagnostic& error = result.diagnostics[0];
    EXPECT_EQ(error.file, broken.file) << result.Report();
    EXPECT_EQ(error.jsonPath, broken.jsonPath) << result.Report();
    EXPECT_NE(error.message.find(broken.message), std::string::npos) << error.message;
    // Failure is all or nothing. In OverrideOfAnUnknownField the template T is fine by itself, yet
    // it must not be handed out either.
    EXPECT_TRUE(result.templates.empty());
    EXPECT_EQ(context.runtime().ActiveScene().objectCount(), 0u);
}

// A problem with the include entry is reported in the stage that lists it, at /include/0. A
// problem inside an included file is reported under that file's own path, with the JSON path
// counted from its root. TemplateListedLater fixes the order rule: A at index 0 cannot place B at
// index 1.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenPlacementTest,
    ::testing::Values(
        BrokenPlacement{"UnknownTemplate", R"({"objects": [{"template": "Nope"}]})",
                        "placing.stage", "/objects/0/template", "no template 'Nope'"},
        BrokenPlacement{"TemplateListedLater",
                        R"({"templates": [{"name": "A", "children": [{"template": "B"}]},
                                          {"name": "B"}]})",
                        "placing.stage", "/templates/0/children/0/template", "no template 'B'"},
        BrokenPlacement{"OverrideOfAnUnknownField",
                        R"({"templates": [{"name": "T", "components": [{"type": "FieldZoo"}]}],
                            "objects": [{"template": "T",
                                         "components": [{"type": "FieldZoo", "sped": 1}]}]})",
                        "placing.stage", "/objects/0/components/0/sped", "unknown field 'sped'"},
        BrokenPlacement{"IncludeLeavesTheContentFolder", R"({"include": ["../stage.json"]})",
                        "placing.stage", "/include/0", "leaves the content folder"},
        BrokenPlacement{"IncludeAbsolute", R"({"include": ["/etc/passwd"]})", "placing.stage",
                        "/include/0", "is absolute"},
        BrokenPlacement{"IncludeMissing", R"({"include": ["templates/none.stage.json"]})",
                        "placing.stage", "/include/0", "cannot read the included file"},
        BrokenPlacement{"IncludedFileWithObjects",
                        R"({"include": ["templates/objects.stage.json"]})",
                        "templates/objects.stage.json", "/objects", "unknown key 'objects'"},
        BrokenPlacement{"IncludedFileWithAnError",
                        R"({"include": ["templates/broken.stage.json"],
                            "objects": [{"template": "T"}]})",
                        "templates/broken.stage.json", "/templates/0/components/0/count",
                        "expected an integer"},
        BrokenPlacement{"IncludedFileMalformed",
                        R"({"include": ["templates/malformed.stage.json"]})",
                        "templates/malformed.stage.json", "", "malformed JSON"}),
    [](const ::testing::TestParamInfo<BrokenPlacement>& info) { return info.param.name; });

TEST_F(TemplatePlacementTest, PlacementsThatMultiplyPastTheLimitAreRefused) {
    // Each template places the previous one ten times: the last would make 10^6 objects.
    std::string stage = R"({"templates": [{"name": "T0"})";
    // T1 has 1 + 10 = 11 objects, T2 has 1 + 10 * 11 = 111, and T6 would have 1,111,111. The stage
    // lists no objects, so the refusal has to come while the templates themselves are built.
    for (int level = 1; level <= 6; ++level) {
        stage += R"(, {"name": "T)" + std::to_string(level) + R"(", "children": [)";
        for (int i = 0; i < 10; ++i) {
            // Siblings get the distinct names N0 to N9, and the comma is left out before the first
            // one to keep the JSON valid.
            stage += std::string(i ? ", " : "") + R"({"template": "T)" + std::to_string(level - 1) +
                     R"(", "name": "N)" + std::to_string(i) + "\"}";
        }
        stage += "]}";
    }
    stage += "]}";
    StageLoadResult result = Load(stage);
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.Report().find("placing the template would pass"), std::string::npos)
        << result.Report();
}

// The two placements differ in one thing: Here sets its target to itself and There leaves it
// unset, as the template does.
TEST_F(TemplatePlacementTest, TheLinterChecksEachCopyAndNamesTheIncludedFile) {
    Write("templates/lonely.stage.json",
          R"({"templates": [{"name": "Lonely", "components": [{"type": "FieldZoo"}]}]})");
    const engine::LintReport report = engine::LintStageText(
        R"({"include": ["templates/lonely.stage.json"],
            "objects": [{"template": "Lonely", "name": "Here",
                         "components": [{"type": "FieldZoo", "target": {"object": "Here"}}]},
                        {"template": "Lonely", "name": "There"}]})",
        "lint.stage");
    EXPECT_FALSE(report.HasErrors()) << report.Format();
    std::vector<std::string> where;
    for (const engine::Diagnostic& diagnostic : report.diagnostics) {
        where.push_back(diagnostic.file + " " + diagnostic.objectPath);
    }
    // Comparing the whole list checks order and absence together. The template is reported first,
    // under the included file; There follows, under the linted text; Here is missing because its
    // override filled the target.
    EXPECT_EQ(where,
              (std::vector<std::string>{"templates/lonely.stage.json Lonely", "lint.stage There"}))
        << report.Format();
}

}  // namespace
