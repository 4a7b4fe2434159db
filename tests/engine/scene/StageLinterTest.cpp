/*
 * Checks the warnings and errors that LintStageText reports for stages given as text. A table
 * covers rules that each give one warning; the later tests add a rule through AddLintRule or build
 * registries of their own, so that rules depending on categories and marks can be seen with and
 * without them. An added rule stays for the rest of the program, so the one added here acts only
 * on stages that carry its label.
 */
#include "SceneTestTypes.h"
#include "engine/anim/Animator.h"
#include "engine/scene/StageLinter.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>

using engine::LintReport;
using engine::Severity;

namespace {

// Stands for the physics layer's collider base in a registry of the test's own.
class FakeCollider : public engine::Component {};

// One stage that breaks a single rule, and the warning it must give. message is only a part of the
// expected text, while the path, component and field must match exactly.
struct LintCase {
    const char* name;
    const char* stage;
    const char* jsonPath;
    const char* component;
    const char* field;
    const char* message;
};

class StageLinterTest : public ::testing::TestWithParam<LintCase> {
protected:
    // The table's stages are linted without a registry argument, so the types they name have to be
    // in the global one.
    void SetUp() override { scene_tests::RegisterSceneTestTypes(); }
};

TEST_P(StageLinterTest, WarnsAboutWhatTheGameWouldSkip) {
    const LintCase& lint = GetParam();
    LintReport report = engine::LintStageText(lint.stage, "lint.stage");
    EXPECT_FALSE(report.HasErrors()) << report.Format();
    ASSERT_EQ(report.diagnostics.size(), 1u) << report.Format();
    const engine::Diagnostic& warning = report.diagnostics[0];
    EXPECT_EQ(warning.severity, Severity::Warning);
    EXPECT_EQ(warning.jsonPath, lint.jsonPath);
    EXPECT_EQ(warning.component, lint.component);
    EXPECT_EQ(warning.field, lint.field);
    EXPECT_NE(warning.message.find(lint.message), std::string::npos) << warning.message;
}

// An absent field is reported at the component's path, since the JSON has no node for it, while an
// explicit null is reported at the field's own path. Component and field stay empty for findings
// about a tag or an asset. MissingCompanion puts the Puppet on a template, so templates are linted
// as well as objects.
INSTANTIATE_TEST_SUITE_P(
    Rules, StageLinterTest,
    ::testing::Values(
        LintCase{"RequiredFieldAbsent",
                 R"({"objects": [{"name": "A", "components": [{"type": "FieldZoo"}]}]})",
                 "/objects/0/components/0", "FieldZoo", "target", "a required field is left empty"},
        LintCase{"RequiredFieldNull",
                 R"({"objects": [{"name": "A", "components": [{"type": "FieldZoo",
                     "target": null}]}]})",
                 "/objects/0/components/0/target", "FieldZoo", "target",
                 "a required field is left empty"},
        LintCase{"MissingCompanion",
                 R"({"templates": [{"name": "T", "components": [
                     {"type": "Puppet"}]}]})",
                 "/templates/0/components/0", "Puppet", "", "requires Animator on the same object"},
        LintCase{"UnknownTag", R"({"objects": [{"name": "A", "tag": "Hero"}]})", "/objects/0/tag",
                 "", "", "tag 'Hero' is not one of the game's tags"},
        LintCase{"AnimatorContentItIgnores",
                 R"({"assets": [{"type": "AnimatorController", "name": "C",
                     "states": [{"name": "Idle"}],
                     "transitions": [{"from": "Idle", "to": "Jump"}]}]})",
                 "/assets/0/transitions/0/to", "", "", "no state 'Jump'"}),
    [](const ::testing::TestParamInfo<LintCase>& info) { return info.param.name; });

TEST(StageLinter, LoadingErrorsAreErrors) {
    scene_tests::RegisterSceneTestTypes();
    LintReport report = engine::LintStageText(
        R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})", "bad.stage");
    EXPECT_TRUE(report.HasErrors());
    EXPECT_EQ(report.Count(Severity::Error), 1u);
    // The numbers are line and column, both counted from 1: column 52 is the opening quote of
    // "Nope", the value that the path names.
    EXPECT_NE(report.Format().find("bad.stage:1:52:/objects/0/components/0/type: error:"),
              std::string::npos);
}

// Rules of a layer above the engine see the planned stage through the context.
TEST(StageLinter, AddedRulesReadPlacementsAndValuesAndRunOnlyOnSoundStages) {
    scene_tests::RegisterSceneTestTypes();
    // The rule works on the planned stage, not on live objects: it finds each FieldZoo, resolves
    // its target and puts what it read into one warning text, which the test then compares whole.
    engine::AddLintRule("test: zoo targets", [](engine::LintContext& context) {
        for (const engine::PlannedObject& object : context.plan().objects) {
            const engine::PlannedComponent* zoo = context.Find<scene_tests::FieldZoo>(object);
            // Only the stage below: the rule stays for the rest of the test program.
            if (!zoo || std::get<std::string>(context.Value(*zoo, "label")->data) != "rule test") {
                continue;
            }
            // An index into plan().objects. The stages in this test that carry the label all set
            // target, so there is an object to look up.
            const int target = context.ReferencedObject(*zoo, "target");
            // The fourth component 1 makes this a point, so translations apply along with rotation
            // and scale. The parent adds 10, the child's offset 2 and the scaled forward point 2,
            // giving x = 14.
            const engine::Vec3 at = context.WorldMatrix(target) * engine::Vec4(0, 0, 1, 1);
            const auto ratio = context.Value(*zoo, "ratio");
            const auto count = context.Value(*zoo, "count");
            context.Warn(zoo->jsonPath, &object, "FieldZoo", "",
                         fmt::format("target {} at ({:.1f}, {:.1f}, {:.1f}), ratio {}, count {}{}",
                                     context.plan().objects[target].path, at.x, at.y, at.z,
                                     std::get<float>(ratio->data), std::get<int>(count->data),
                                     context.ActiveInHierarchy(target) ? "" : ", inactive"));
        }
    });
    // Added twice under one name, it still runs once.
    engine::AddLintRule("test: zoo targets", [](engine::LintContext& context) {
        context.Warn("", nullptr, "", "", "the second registration ran");
    });
    // count is left out, so the 7 in the expected message is the class default. The child is
    // inactive through its parent alone.
    constexpr const char* kStage = R"({"objects": [
        {"name": "Parent", "position": [10, 0, 0], "rotation": [0, 90, 0], "active": false,
         "children": [{"name": "Child", "position": [0, 0, 2], "scale": [2, 2, 2]}]},
        {"name": "Zoo", "components": [{"type": "FieldZoo", "target": {"object": "Parent/Child"},
                                        "ratio": 2, "label": "rule test"}]}]})";
    LintReport report = engine::LintStageText(kStage, "rule.stage");
    ASSERT_EQ(report.diagnostics.size(), 1u) << report.Format();
    // The child sits 2 along the parent's forward (+x after the turn); its own forward point 2
    // further, scaled by 2.
    EXPECT_EQ(report.diagnostics[0].message,
              "target Parent/Child at (14.0, 0.0, 0.0), ratio 2, count 7, inactive");
    EXPECT_EQ(report.diagnostics[0].objectPath, "Zoo");

    // sped is no field of FieldZoo, so the stage has a loading error. Its label and target would
    // satisfy the added rule, and a second diagnostic would show that the rule had run anyway.
    LintReport broken = engine::LintStageText(
        R"({"objects": [{"name": "Zoo", "components": [{"type": "FieldZoo", "sped": 1,
            "label": "rule test", "target": {"object": "Zoo"}}]}]})",
        "broken.stage");
    EXPECT_EQ(broken.diagnostics.size(), 1u) << "only the loading error: " << broken.Format();
}

TEST(StageLinter, RoadObjectsNeedAColliderOnceAColliderTypeExists) {
    // Bare names the layer and Solid gives its number 8; both mean Road. Elsewhere has a Box but
    // lies outside that layer.
    constexpr const char* kStage = R"({"settings": {"layers": {"8": "Road"}}, "objects": [
        {"name": "Bare", "layer": "Road"},
        {"name": "Section", "children": [
          {"name": "Solid", "layer": 8, "components": [{"type": "Box"}]}]},
        {"name": "Elsewhere", "components": [{"type": "Box"}]}]})";
    engine::ComponentRegistry registry;
    class Box : public FakeCollider {};
    // Box derives from FakeCollider in C++, yet no type in this registry has the collider
    // category, so the rule has nothing to ask for.
    registry.Add<Box>("Box");
    EXPECT_TRUE(engine::LintStageText(kStage, "road.stage", registry).diagnostics.empty())
        << "without a collider category the rule is skipped";

    engine::ComponentRegistry withColliders;
    withColliders.Add<FakeCollider>("Collider").Category("collider");
    // Naming FakeCollider as the base makes Box count as a collider, so Solid passes and Bare
    // alone is reported.
    withColliders.Add<Box, FakeCollider>("Box");
    LintReport report = engine::LintStageText(kStage, "road.stage", withColliders);
    ASSERT_EQ(report.diagnostics.size(), 1u) << report.Format();
    EXPECT_EQ(report.diagnostics[0].objectPath, "Bare");
    EXPECT_NE(report.diagnostics[0].message.find("without a collider"), std::string::npos);
}

TEST(StageLinter, TheFirstChildOfAGeneratedRoadGetsItsColliderAtRunTime) {
    engine::ComponentRegistry registry;
    registry.Add<FakeCollider>("Collider").Category("collider");
    class RoadGenerator : public engine::Component {};
    // The category tells the linter that the component's first child gets its collider while the
    // game runs. Holder under Road is therefore excused; Second is not, and neither is the Holder
    // under Plain, because Plain has no such component.
    registry.Add<RoadGenerator>("RoadGenerator").Category("first-child collider");
    LintReport report = engine::LintStageText(R"({"settings": {"layers": {"8": "Road"}},
        "objects": [
          {"name": "Road", "components": [{"type": "RoadGenerator"}], "children": [
            {"name": "Holder", "layer": "Road"},
            {"name": "Second", "layer": "Road"}]},
          {"name": "Plain", "children": [{"name": "Holder", "layer": "Road"}]}]})",
                                              "road.stage", registry);
    std::vector<std::string> warned;
    for (const engine::Diagnostic& diagnostic : report.diagnostics) {
        warned.push_back(diagnostic.objectPath);
    }
    EXPECT_EQ(warned, (std::vector<std::string>{"Road/Second", "Plain/Holder"})) << report.Format();
}

TEST(StageLinter, ConditionalMarksApplyOnlyToTheNamedValues) {
    using scene_tests::Mood;
    class Moody : public engine::Component {
    public:
        // The cases that leave out mood rely on this default, which makes the Box or Ball
        // requirement apply.
        Mood mood = Mood::Angry;
    };
    class Box : public engine::Component {};
    class Ball : public engine::Component {};
    engine::ComponentRegistry registry;
    registry.AddEnum<Mood>(
        "Mood", {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}, {"Sleepy", Mood::Sleepy}});
    registry.Add<Box>("Box");
    registry.Add<Ball>("Ball");
    // Each When narrows the mark just before it: Box or Ball is needed when Angry or Sleepy, the
    // Player tag only when Sleepy. One of the two types is enough.
    registry.Add<Moody>("Moody")
        .Field("mood", &Moody::mood)
        .Requires<Box, Ball>()
        .When("mood", {Mood::Angry, Mood::Sleepy})
        .RequiresTag("Player")
        .When("mood", {Mood::Sleepy});
    struct Case {
        const char* object;
        std::vector<std::string> messages;
    };
    // Calm triggers neither mark. The default Angry without a companion gives the Box or Ball
    // message, and adding Ball settles it. Sleepy with a Box still lacks the tag, until the last
    // case sets it.
    for (const Case& c : {
             Case{R"({"name": "A", "components": [{"type": "Moody", "mood": "Calm"}]})", {}},
             Case{R"({"name": "A", "components": [{"type": "Moody"}]})",
                  {"requires Box or Ball on the same object (mood Angry)"}},
             Case{R"({"name": "A", "components": [{"type": "Moody"}, {"type": "Ball"}]})", {}},
             Case{R"({"name": "A", "components": [{"type": "Moody", "mood": "Sleepy"},
                                                  {"type": "Box"}]})",
                  {"expects its object tagged 'Player' (mood Sleepy)"}},
             Case{R"({"name": "A", "tag": "Player",
                      "components": [{"type": "Moody", "mood": "Sleepy"}, {"type": "Box"}]})",
                  {}},
         }) {
        const LintReport report = engine::LintStageText(
            std::string(R"({"objects": [)") + c.object + "]}", "moody.stage", registry);
        std::vector<std::string> messages;
        for (const engine::Diagnostic& diagnostic : report.diagnostics) {
            messages.push_back(diagnostic.message);
        }
        EXPECT_EQ(messages, c.messages) << c.object;
    }
}

}  // namespace
