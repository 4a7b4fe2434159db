/*
 * Checks the ranges registered for numeric component fields from both sides. Values outside their
 * range go through the stage loader and the linter, and both have to refuse them with the expected
 * message. In the other direction, the defaults of addable types and values that lie exactly on a
 * bound are written into stages that have to lint without errors. The stages are JSON text built
 * in memory, and the game's components are registered before one is read.
 */
#include "app/WatchValue.h"
#include "engine/reflect/ComponentRegistry.h"
#include "engine/scene/StageLinter.h"
#include "engine/scene/StageLoader.h"
#include "game/GameComponents.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <vector>

namespace {

using engine::FieldDescription;
using engine::FieldKind;
using engine::FieldValue;
using Json = nlohmann::ordered_json;

// The argument is pasted in as it stands, so it may hold several components separated by commas;
// the test of the bounds puts three on one object this way.
std::string OneComponentStage(const std::string& component) {
    return R"({"objects": [{"name": "A", "components": [)" + component + "]}]}";
}

// Every message of a load or a lint, one per line, for failure output and searching.
std::string Messages(const std::vector<engine::Diagnostic>& diagnostics) {
    std::string text;
    // Takes in diagnostics of any severity, so finding a message does not prove a refusal; the
    // tests check ok() and HasErrors() as well.
    for (const engine::Diagnostic& diagnostic : diagnostics) {
        text += diagnostic.message + "\n";
    }
    return text;
}

struct OutOfRange {
    const char* name;
    std::string component;
    // Searched for as a part of the full message. For a vector it names the element at fault: size
    // [1, -2, 1] is reported as -2.
    std::string message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing case would be shown as a dump of bytes.
void PrintTo(const OutOfRange& c, std::ostream* out) {
    *out << c.name;
}

class FieldRangeRefusalTest : public ::testing::TestWithParam<OutOfRange> {
protected:
    // Runs after the fixture's members are constructed, so the context already exists when the
    // components are registered.
    void SetUp() override { game::RegisterGameComponents(); }
    testing_support::TestContext context;
};

TEST_P(FieldRangeRefusalTest, TheLoaderAndTheLinterRefuseItNamingTheRange) {
    const OutOfRange& c = GetParam();
    const std::string stage = OneComponentStage(c.component);
    const engine::StageLoadResult loaded = engine::LoadStageFromText(stage, "ranges.stage");
    EXPECT_FALSE(loaded.ok());
    EXPECT_TRUE(loaded.roots.empty()) << "a refused stage builds nothing";
    EXPECT_NE(Messages(loaded.diagnostics).find(c.message), std::string::npos)
        << Messages(loaded.diagnostics);
    // The same text and the same message as for the loader, so a range that only one of the two
    // enforces fails here.
    const engine::LintReport lint = engine::LintStageText(stage, "ranges.stage");
    EXPECT_TRUE(lint.HasErrors());
    EXPECT_NE(Messages(lint.diagnostics).find(c.message), std::string::npos)
        << Messages(lint.diagnostics);
}

// Values that would hang a frame, divide by zero, overflow a count or make a shape of nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, FieldRangeRefusalTest,
    ::testing::Values(
        OutOfRange{"ZeroControllerRadius", R"({"type": "CharacterController", "radius": 0})",
                   "0 is outside the range 0.01..1000 of 'radius'"},
        OutOfRange{"NegativeBoxEdge", R"({"type": "BoxCollider", "size": [1, -2, 1]})",
                   "-2 is outside the range 0..100000 of 'size'"},
        OutOfRange{"NegativeSkin", R"({"type": "CharacterController", "skinWidth": -0.1})",
                   "-0.1 is outside the range 0..100 of 'skinWidth'"},
        OutOfRange{"EndlessParticleRate", R"({"type": "ParticleSystem", "rateOverTime": 1e30})",
                   "1e+30 is outside the range 0..100000 of 'rateOverTime'"},
        OutOfRange{"ParticlesBeyondMemory",
                   R"({"type": "ParticleSystem", "maxParticles": 1000000000})",
                   "1000000000 is outside the range 0..100000 of 'maxParticles'"},
        OutOfRange{"NegativeLifetime", R"({"type": "ParticleSystem", "startLifetime": [-1, 2]})",
                   "-1 is outside the range 0..3600 of 'startLifetime'"},
        OutOfRange{"PathSampledFinerThanItCan", R"({"type": "PathCreator", "spacing": 0})",
                   "0 is outside the range 0.01..1000 of 'spacing'"},
        OutOfRange{"InheritedRoadWidth", R"({"type": "RunRoadMeshCreator", "roadWidth": -6})",
                   "-6 is outside the range 0..1000 of 'roadWidth'"},
        OutOfRange{"BlendBackwards", R"({"type": "CameraBrain", "defaultBlend.time": -1})",
                   "-1 is outside the range 0..3600 of 'defaultBlend.time'"},
        OutOfRange{"PitchBeyondHearing", R"({"type": "AudioSource", "pitch": 1000})",
                   "1000 is outside the range -10..10 of 'pitch'"},
        OutOfRange{"FollowerBoostOverZero",
                   R"({"type": "FollowerCharacterController", "followOffset": 0})",
                   "0 is outside the range 0.001..1000 of 'followOffset'"},
        OutOfRange{"RunnerBackwards", R"({"type": "RunCharacterController", "speed": -5})",
                   "-5 is outside the range 0..1000 of 'speed'"},
        OutOfRange{"GaugeOfAMillionBlocks",
                   R"({"type": "BonusGaugeGenerator", "numberOfUnits": 1000000})",
                   "1000000 is outside the range -1000..1000 of 'numberOfUnits'"},
        OutOfRange{"ColourCycleOfNoTime", R"({"type": "MaterialColorChanger", "deltaTime": 0})",
                   "0 is outside the range 0.01..3600 of 'deltaTime'"},
        OutOfRange{"GlyphsBeyondMemory", R"({"type": "TextMesh", "fontSize": 100000})",
                   "100000 is outside the range 0..500 of 'fontSize'"}),
    [](const ::testing::TestParamInfo<OutOfRange>& info) { return info.param.name; });

// The number kinds a range can bound; colours travel as Vec4 but are not numbers to a designer.
bool IsNumber(const FieldDescription& field) {
    switch (field.kind) {
        case FieldKind::Int:
            // An Int with an enum table is a choice among named values, so it is not counted as a
            // number.
            return field.enumTable == nullptr;
        case FieldKind::Float:
        case FieldKind::Vec2:
        case FieldKind::Vec3:
        case FieldKind::Vec4:
            return true;
        default:
            return false;
    }
}

// Finds a range that shuts out its own default. A field with default 0 and range 0.01..1000, for
// example, would go unnoticed while stages leave it out and be refused once a stage spells it out.
TEST(FieldRangeDefaultsTest, EveryRegisteredDefaultLoadsWhenAStageWritesItOut) {
    game::RegisterGameComponents();
    const engine::ComponentRegistry& registry = engine::ComponentRegistry::Global();
    Json objects = Json::array();
    int written = 0;
    for (const engine::ComponentType* type : registry.Types()) {
        // A base type cannot stand in a stage, so it would be refused whatever its values are. Its
        // fields are still reached through AllFields() of the addable types under it.
        if (!type->addable()) {
            continue;
        }
        Json component = {{"type", type->name()}};
        for (const FieldDescription* field : type->AllFields()) {
            const std::optional<FieldValue> value = type->DefaultValue(*field);
            // Asked of fields of other kinds too, though only numbers are written. The ASSERT ends
            // the test before an empty value could be dereferenced.
            ASSERT_TRUE(value) << type->name() << "." << field->name;
            if (IsNumber(*field)) {
                component[field->name] = app::ToJson(app::FromField(*value, *field));
                ++written;
            }
        }
        // One object for each type, named after it, so that a diagnostic leads back to the type.
        // Json::array() makes the list of one explicit, where bare braces would leave the choice
        // of form to the library.
        objects.push_back({{"name", type->name()}, {"components", Json::array({component})}});
    }
    // Guards against passing on nothing: with an empty registry, or with no field counted as a
    // number, the stage would hold no value to judge.
    ASSERT_GT(written, 0);
    const engine::LintReport report =
        engine::LintStageText(Json{{"objects", objects}}.dump(), "defaults.stage");
    EXPECT_FALSE(report.HasErrors()) << report.Format();
}

// Ranges include their ends: the values here are the lower bounds that the table above names when
// it refuses 0. As a float, 0.01 is slightly less than 0.01 as a double, so a check that mixed the
// two types would refuse the bound itself.
TEST(FieldRangeDefaultsTest, ABoundWrittenInAStageIsInside) {
    game::RegisterGameComponents();
    const engine::LintReport report = engine::LintStageText(
        OneComponentStage(R"({"type": "PathCreator", "spacing": 0.01},
                             {"type": "CharacterController", "radius": 0.01}, )"
                          R"({"type": "FollowerCharacterController", "followOffset": 0.001})"),
        "bounds.stage");
    EXPECT_FALSE(report.HasErrors()) << report.Format();
}

}  // namespace
