/*
 * Puts together stage texts in JSON and checks which warnings the linter gives once the game's
 * components are registered. Two helpers make a whole stage around a road, one from a box and one
 * from a path mesh; the others return objects that begin with a comma, to be joined on behind the
 * road in the same array. Each row of the table pairs a stage with the beginnings of the warnings
 * it should cause, and the single parameterised test compares number, order and beginnings.
 */
#include "engine/scene/StageLinter.h"
#include "game/GameComponents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A road box 6 wide and 40 long under z = 0..40 and a bare template "Zombie", then whatever the
// case adds.
std::string Stage(const std::string& objects) {
    // The box is centred at y = -0.5 and 1 high, so its top lies at y = 0; its width of 6 covers x
    // from -3 to 3. `objects` has to be empty or begin with a comma, or the array is no longer
    // valid JSON.
    return R"({"settings": {"layers": {"8": "Road"}}, "templates": [{"name": "Zombie"}],
        "objects": [
        {"name": "Road", "children": [{"name": "Surface", "layer": "Road",
          "position": [0, -0.5, 20], "components": [{"type": "BoxCollider", "size": [6, 1, 40]}]}]})" +
           objects + "]}";
}

// A road mesh 6 wide along a path of the given anchors, on an object at `position`, then whatever
// the case adds.
std::string MeshRoadStage(const char* anchors, const char* position, const std::string& objects) {
    // `anchors` and `position` are pasted in as raw JSON arrays. The mesh creator finds its path
    // by the name of the object both sit on. This stage has no templates, so the horde below,
    // which refers to one, belongs with the box road.
    return std::string(R"({"settings": {"layers": {"8": "Road"}}, "objects": [
        {"name": "Road", "position": )") +
           position + R"(, "components": [{"type": "PathCreator", "anchors": )" + anchors +
           R"(}, {"type": "RunRoadMeshCreator", "roadWidth": 6, "flattenSurface": true,
              "pathCreator": {"component": "Road", "type": "PathCreator"}}],
         "children": [{"name": "Road Mesh Holder", "layer": "Road"}]})" +
           objects + "]}";
}

// Covers the same ground as the box road: z from 0 to 40 and, at a width of 6, x from -3 to 3.
constexpr const char* kStraight = "[[0, 0, 0], [0, 0, 20], [0, 0, 40]]";
// Up z, round a bend and on along x; moved 100 along x, the runner stands at (130, 0, 40).
constexpr const char* kBend =
    "[[0, 0, 0], [0, 0, 20], [0, 0, 30], [10, 0, 40], [20, 0, 40], [40, 0, 40]]";
// The path's last stretch runs from x = 10 to 40 at z = 40; moved by 100 it covers x from 110 to
// 140, so this runner stands on it, facing along it.
constexpr const char* kBendRunner = R"(,
    {"name": "Runner", "tag": "Player", "position": [130, 0, 40], "rotation": [0, 90, 0],
     "components": [{"type": "Animator"}, {"type": "CharacterController"},
                    {"type": "RunCharacterController"}]})";

constexpr const char* kCamera = R"(,
    {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]})";
constexpr const char* kFinish = R"(,
    {"name": "Finish", "tag": "FinishPoint", "position": [0, 1, 38],
     "components": [{"type": "BoxCollider", "isTrigger": true}]})";
// Turned 90 degrees about y, the runner faces +x and has -z on its right. An offset (x, 0, z)
// therefore lands at (z, 0, 10 - x): [4, 0, 0] gives (0, 0, 6).
constexpr const char* kRunner = R"(,
    {"name": "Runner", "tag": "Player", "position": [0, 0, 10], "rotation": [0, 90, 0],
     "components": [{"type": "Animator"}, {"type": "CharacterController"},
                    {"type": "RunCharacterController"}]})";

// The target is looked up by the name "Runner", so a stage with a follower needs one of the runner
// objects as well.
std::string Follower(const char* offset) {
    return std::string(R"(,
    {"name": "Follower", "components": [{"type": "Animator"}, {"type": "CharacterController"},
      {"type": "FollowerCharacterController", "followTarget": {"object": "Runner"},
       "followTargetOffset": )") +
           offset + "}]}";
}

// A horde generator at z = 10 whose template is a bare object.
std::string Horde(int count, int maxColumns) {
    return R"(,
    {"name": "Horde", "position": [0, 0, 10],
     "components": [{"type": "ZombiGenerator", "zombieTemplate": {"template": "Zombie"},
                     "numberOfZombies": )" +
           std::to_string(count) + R"(, "maxColumns": )" + std::to_string(maxColumns) + "}]}";
}

// Takes the message of each diagnostic, whatever its severity, so an error in the stage text would
// also show up as an unexpected entry. Registration is repeated for each case.
std::vector<std::string> Warnings(const std::string& stage) {
    game::RegisterGameComponents();
    std::vector<std::string> messages;
    for (const engine::Diagnostic& diagnostic :
         engine::LintStageText(stage, "rules.stage").diagnostics) {
        messages.push_back(diagnostic.message);
    }
    return messages;
}

struct RuleCase {
    // Also serves as the test's name in GoogleTest, so it has to be unique and made of letters and
    // digits, without spaces.
    const char* name;
    std::string stage;
    std::vector<std::string> warnings;  // beginnings of the messages, in order
};

class StageRulesTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(StageRulesTest, WarnAboutWhatAPlayableStageLacks) {
    const RuleCase& rule = GetParam();
    const std::vector<std::string> warnings = Warnings(rule.stage);
    // Has to stop the test on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ(warnings.size(), rule.warnings.size()) << ::testing::PrintToString(warnings);
    for (std::size_t i = 0; i < warnings.size(); ++i) {
        EXPECT_TRUE(warnings[i].starts_with(rule.warnings[i])) << warnings[i];
    }
}

const std::string kNoCamera = "no enabled Camera on an active object tagged 'MainCamera'";
const std::string kNoRunner = "no runner";
const std::string kNoFinish = "no finish line";

// Rows of 2 to 7 make 2 + 3 + 4 + 5 + 6 + 7 = 27 zombies, so number 28 is the first in a row of 8,
// which reaches from -3.5 to 3.5 on a road that ends at 3. On the moved bend the runner's right is
// -z: [3.5, 0, 0] gives z = 40 - 3.5 = 36.5, below the road's edge at 37, while [-2.9, 0, -15]
// gives (115, 0, 42.9), inside the edge at 43. That stage has no finish, hence its first warning.
INSTANTIATE_TEST_SUITE_P(
    Table, StageRulesTest,
    ::testing::Values(
        RuleCase{"Complete", Stage(std::string(kCamera) + kFinish + kRunner), {}},
        RuleCase{"NothingButARoad", Stage(""), {kNoCamera, kNoRunner, kNoFinish}},
        RuleCase{"DisabledCamera",
                 Stage(R"(, {"name": "Camera", "tag": "MainCamera",
                             "components": [{"type": "Camera", "enabled": false}]})" +
                       std::string(kFinish) + kRunner),
                 {kNoCamera}},
        RuleCase{"CameraUnderAnInactiveParent",
                 Stage(R"(, {"name": "Rig", "active": false, "children": [
                             {"name": "Camera", "tag": "MainCamera",
                              "components": [{"type": "Camera"}]}]})" +
                       std::string(kFinish) + kRunner),
                 {kNoCamera}},
        RuleCase{"UntaggedRunner",
                 Stage(std::string(kCamera) + kFinish +
                       R"(, {"name": "Runner", "components": [{"type": "Animator"},
                             {"type": "CharacterController"}, {"type": "RunCharacterController"}]})"),
                 {kNoRunner}},
        RuleCase{"FinishThatIsNoTrigger",
                 Stage(std::string(kCamera) + kRunner +
                       R"(, {"name": "Finish", "tag": "FinishPoint",
                             "components": [{"type": "BoxCollider"}]})"),
                 {kNoFinish}},
        // The runner faces +x across the road: its right is -z, along the road, and its forward
        // leads to the road's side 3 away.
        RuleCase{"SlotsTurnWithTheRunner",
                 Stage(std::string(kCamera) + kFinish + kRunner + Follower("[4, 0, 0]") +
                       Follower("[0, 0, 2.9]")),
                 {}},
        RuleCase{"SlotOffTheRoad",
                 Stage(std::string(kCamera) + kFinish + kRunner + Follower("[4, 0, 0]") +
                       Follower("[0, 0, 3.5]")),
                 {"the slot at (3.5, 0.0, 10.0) beside 'Runner' is off the road"}},
        RuleCase{"SlotsOnAMeshRoad",
                 MeshRoadStage(kStraight, "[0, 0, 0]",
                               std::string(kCamera) + kFinish + kRunner + Follower("[4, 0, 0]") +
                                   Follower("[0, 0, 2.9]")),
                 {}},
        RuleCase{"SlotOffAMeshRoad",
                 MeshRoadStage(kStraight, "[0, 0, 0]",
                               std::string(kCamera) + kFinish + kRunner + Follower("[0, 0, -3.5]")),
                 {"the slot at (-3.5, 0.0, 10.0) beside 'Runner' is off the road"}},
        RuleCase{"SlotPastTheEndOfAMeshRoad",
                 MeshRoadStage(kStraight, "[0, 0, 0]",
                               std::string(kCamera) + kFinish + kRunner + Follower("[0, 0, 0]") +
                                   Follower("[-31, 0, 1]")),
                 {"the slot at (1.0, 0.0, 41.0) beside 'Runner' is off the road"}},
        // The runner faces +x past the bend, so its right is -z, across the road.
        RuleCase{"SlotsAlongAMovedBend",
                 MeshRoadStage(kBend, "[100, 0, 0]",
                               std::string(kCamera) + kBendRunner + Follower("[2.9, 0, 0]") +
                                   Follower("[-2.9, 0, -15]") + Follower("[3.5, 0, 0]")),
                 {kNoFinish, "the slot at (130.0, 0.0, 36.5) beside 'Runner' is off the road"}},
        // Rows of 2 to 7 fit the road's 6; the first of the row of 8 stands at x = -3.5.
        RuleCase{
            "HordeOnTheRoad", Stage(std::string(kCamera) + kFinish + kRunner + Horde(27, 8)), {}},
        RuleCase{"HordeWiderThanTheRoad",
                 Stage(std::string(kCamera) + kFinish + kRunner + Horde(30, 8)),
                 {"zombie 28 of 30 would stand off the road at (-3.5, 0.0, 21.4)"}},
        // Without a road layer there is nothing to play, so nothing is missing.
        RuleCase{"NotARunStage",
                 R"({"objects": [{"name": "Floor", "components": [{"type": "BoxCollider"}]}]})",
                 {}}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

}  // namespace
