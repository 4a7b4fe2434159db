/*
 * Loads a stage holding a gauge generator and a block template, steps it frame by frame and checks
 * the row of blocks that grows under the gauge. The generator adds one block per frame, the
 * requested units first and then a closing end block, and gives them their place, length, label
 * and colour. A second group of tests drives a hand-built BonusGaugeUnit directly, to pin down
 * when its setters take effect. In both groups a label needs the block to have started before it
 * shows, which is why the number of steps matters.
 */
#include "engine/core/GameObject.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/StageLoader.h"
#include "game/GameComponents.h"
#include "game/course/BonusGaugeGenerator.h"
#include "game/course/BonusGaugeUnit.h"
#include "support/Expect.h"
#include "support/TestContext.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vec3;
using game::BonusGaugeUnit;
using testing_support::ExpectNear;

namespace {

// A block template placed off the gauge's axis and turned, with its colour on a grandchild of
// the body, so that the copies show what they keep from it and where the colour lands.
constexpr const char* kGaugeStage = R"({{
  "assets": [{{"type": "material", "name": "Block"}},
             {{"type": "mesh", "name": "Cube", "primitive": "box"}}],
  "templates": [{{
    "name": "Unit", "position": [0.5, 0.25, 7], "rotation": [0, 10, 0], "scale": [2, 1, 1.5],
    "components": [{{"type": "BonusGaugeUnit", "gaugeUnit": {{"object": "Unit/Body"}},
                    "unitFrame": {{"object": "Unit/Frame"}}}}],
    "children": [
      {{"name": "Frame", "scale": [1, 0.2, 3]}},
      {{"name": "Body", "scale": [1, 0.5, 1], "children": [{{"name": "Mesh", "components": [
        {{"type": "MeshFilter", "sharedMesh": {{"asset": "Cube"}}}},
        {{"type": "MeshRenderer", "sharedMaterial": {{"asset": "Block"}}}}]}}]}},
      {{"name": "Label", "components": [{{"type": "TextMesh", "text": "template"}}]}}]}}],
  "objects": [{{"name": "Gauge", "position": [3, 0, 40], "components": [
    {{"type": "BonusGaugeGenerator", "unitTemplate": {{"template": "Unit"}},
     "numberOfUnits": {}, "unitLength": {}}}]}}]
}})";

// Plain pointers into the loaded stage, valid while the test's context lives. A null root means
// that loading failed.
struct Gauge {
    Transform* root = nullptr;
    GameObject* unitTemplate = nullptr;
};

// The component types are registered first, because the stage text refers to them by name. The
// doubled braces in that text are fmt escapes; the two single pairs take the arguments. The result
// is checked with EXPECT and an early return, since ASSERT needs a function returning void, so
// callers assert on the root themselves.
Gauge LoadGauge(int numberOfUnits, float unitLength) {
    game::RegisterGameComponents();
    engine::StageLoadResult result =
        engine::LoadStageFromText(fmt::format(kGaugeStage, numberOfUnits, unitLength), "gauge");
    EXPECT_TRUE(result.ok()) << result.Report();
    if (!result.ok()) {
        return {};
    }
    return {result.roots[0]->transform(), result.FindTemplate("Unit")};
}

// The search starts at the body and goes down from there: in the stage the renderer sits on the
// body's child, in the hand-built block on the body itself.
Color BodyColor(Transform* block) {
    return engine::FindFirstRenderer(block->Find("Body")->gameObject())->sharedMaterial()->color();
}

std::string Label(Transform* block) {
    return block->Find("Label")->gameObject()->GetComponent<engine::TextMesh>()->text();
}

// Has one label per unit and no entry for the end block, which is checked on its own.
struct GaugeCase {
    int numberOfUnits;
    float unitLength;
    std::vector<std::string> labels;  // the labelled blocks', in order
    std::vector<float> hues;          // of the labelled blocks; empty: not checked
};

// Hues are spaced evenly from 0.15 to 1: with five units the step is 0.85 / 4 = 0.2125, so the
// second is 0.3625. Labels count by ones up to block 10, by tens from 20 at block 11 to 100 at
// block 19, and by hundreds from 100 at block 20 to 1000 at block 29, so "x 100" appears twice in
// a row.
TEST(BonusGaugeTest, BlocksRunAlongTheGaugeLabelledColouredAndClosedByAGreyEndBlock) {
    const std::vector<GaugeCase> cases{
        {5, 2.0f, {"x 0", "x 1", "x 2", "x 3", "x 4"}, {0.15f, 0.3625f, 0.575f, 0.7875f, 1.0f}},
        {2, 1.5f, {"x 0", "x 1"}, {0.15f, 1.0f}},
        // A lone labelled block takes the first block's hue.
        {1, 0.75f, {"x 0"}, {0.15f}},
        {25,
         0.5f,
         {"x 0",  "x 1",   "x 2",   "x 3",   "x 4",   "x 5",   "x 6",  "x 7",  "x 8",
          "x 9",  "x 10",  "x 20",  "x 30",  "x 40",  "x 50",  "x 60", "x 70", "x 80",
          "x 90", "x 100", "x 100", "x 200", "x 300", "x 400", "x 500"},
         {}},
        {31,
         1.0f,
         {"x 0",   "x 1",   "x 2",   "x 3",   "x 4",   "x 5",    "x 6",   "x 7",
          "x 8",   "x 9",   "x 10",  "x 20",  "x 30",  "x 40",   "x 50",  "x 60",
          "x 70",  "x 80",  "x 90",  "x 100", "x 100", "x 200",  "x 300", "x 400",
          "x 500", "x 600", "x 700", "x 800", "x 900", "x 1000", "x 100"},
         {}},
    };
    for (const GaugeCase& c : cases) {
        SCOPED_TRACE(fmt::format("{} units of {}", c.numberOfUnits, c.unitLength));
        testing_support::TestContext context;
        const Gauge gauge = LoadGauge(c.numberOfUnits, c.unitLength);
        ASSERT_NE(gauge.root, nullptr);
        // Each block's label shows once that block has started, a frame after it is made.
        context.Step(c.numberOfUnits + 2);

        // The end block comes on top of the requested units. The steps above cover one frame for
        // each of these blocks and one more for the last to start.
        const int blocks = c.numberOfUnits + 1;
        ASSERT_EQ(gauge.root->childCount(), blocks);
        for (int i = 0; i < blocks; ++i) {
            SCOPED_TRACE(i);
            Transform* block = gauge.root->GetChild(i);
            const bool end = i == c.numberOfUnits;
            // Sideways offset and height come from the template, but its z of 7 is replaced: with
            // a length of 2, block 3 stands at z = 6.
            ExpectNear(block->localPosition(), {0.5f, 0.25f, c.unitLength * static_cast<float>(i)});
            ExpectNear(block->localEulerAngles(), {0.0f, 10.0f, 0.0f}, 1e-3f);
            // The end block is told apart by its height, 60 times that of the template; its width
            // and depth stay the same.
            ExpectNear(block->localScale(), {2.0f, end ? 60.0f : 1.0f, 1.5f});
            // Only the frame's z follows the unit length, in place of the template's 3.
            ExpectNear(block->Find("Frame")->localScale(), {1.0f, 0.2f, c.unitLength});
            // Nothing sets the body's scale.
            ExpectNear(block->Find("Body")->localScale(), {1.0f, 0.5f, 1.0f});
            if (end) {
                EXPECT_EQ(Label(block), "");
                EXPECT_EQ(BodyColor(block), Color(0.5f, 0.5f, 0.5f, 1.0f));
                continue;
            }
            EXPECT_EQ(Label(block), c.labels[static_cast<std::size_t>(i)]);
            if (!c.hues.empty()) {
                EXPECT_EQ(BodyColor(block),
                          Color::HSVToRGB(c.hues[static_cast<std::size_t>(i)], 1.0f, 1.0f));
            }
        }
        // Each block coloured its own material instance.
        auto* shared = gauge.unitTemplate->transform()
                           ->Find("Body/Mesh")
                           ->gameObject()
                           ->GetComponent<engine::MeshRenderer>();
        EXPECT_EQ(shared->sharedMaterial()->color(), Color::White());
    }
}

// Eight units give seven equal steps of 0.85 / 7. Reading the colours back through RGBToHSV also
// shows that they are fully saturated and bright.
TEST(BonusGaugeTest, HuesRunFromYellowOrangeThroughEveryColourToRed) {
    testing_support::TestContext context;
    const Gauge gauge = LoadGauge(8, 1.0f);
    ASSERT_NE(gauge.root, nullptr);
    context.Step(10);
    float previous = -1.0f;
    for (int i = 0; i < 8; ++i) {
        float hue = 0.0f;
        float saturation = 0.0f;
        float value = 0.0f;
        Color::RGBToHSV(BodyColor(gauge.root->GetChild(i)), hue, saturation, value);
        // The last hue is 1, the same red as 0, so it has to be lifted by a full turn to compare
        // as the largest.
        if (i == 7) {
            hue += 1.0f;  // red reads as hue 0
        }
        EXPECT_NEAR(hue, 0.15f + 0.85f * static_cast<float>(i) / 7.0f, 1e-4f) << i;
        EXPECT_GT(hue, previous) << i;
        EXPECT_NEAR(saturation, 1.0f, 1e-5f);
        EXPECT_NEAR(value, 1.0f, 1e-5f);
        previous = hue;
    }
}

// Loading creates no blocks by itself. Four units make five blocks, so frames 6 and 7 show that
// the count stops there.
TEST(BonusGaugeTest, OneBlockIsAddedPerFrame) {
    testing_support::TestContext context;
    const Gauge gauge = LoadGauge(4, 1.0f);
    ASSERT_NE(gauge.root, nullptr);
    EXPECT_EQ(gauge.root->childCount(), 0);
    for (int frame = 1; frame <= 7; ++frame) {
        context.Step();
        EXPECT_EQ(gauge.root->childCount(), std::min(frame, 5)) << frame;
    }
}

// With zero or negative units not even the end block is made. The last part builds a generator in
// code and leaves its template unset.
TEST(BonusGaugeTest, NoGaugeWithoutUnitsOrTemplate) {
    for (int numberOfUnits : {0, -3}) {
        testing_support::TestContext context;
        const Gauge gauge = LoadGauge(numberOfUnits, 1.0f);
        ASSERT_NE(gauge.root, nullptr);
        context.Step(3);
        EXPECT_EQ(gauge.root->childCount(), 0) << numberOfUnits;
    }
    testing_support::TestContext context;
    auto* generator = GameObject::Create("Gauge")->AddComponent<game::BonusGaugeGenerator>();
    generator->numberOfUnits = 5;
    context.Step(3);
    EXPECT_EQ(generator->transform()->childCount(), 0);
}

// Three units still give four blocks, all at z = 0, and each frame keeps the template's depth of 3
// instead of being flattened to 0.
TEST(BonusGaugeTest, AZeroLengthLeavesEveryBlockAtTheStartWithTheTemplatesFrame) {
    testing_support::TestContext context;
    const Gauge gauge = LoadGauge(3, 0.0f);
    ASSERT_NE(gauge.root, nullptr);
    context.Step(5);
    ASSERT_EQ(gauge.root->childCount(), 4);
    for (Transform* block : gauge.root->children()) {
        EXPECT_EQ(block->localPosition().z, 0.0f);
        ExpectNear(block->Find("Frame")->localScale(), {1.0f, 0.2f, 3.0f});
    }
}

class BonusGaugeUnitTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* root = GameObject::Create("Block");
        // Inactive until the body and the frame are assigned, so that the unit does not wake up
        // without them.
        root->SetActive(false);
        frame = GameObject::Create("Frame", root->transform())->transform();
        frame->SetLocalScale({1.0f, 2.0f, 3.0f});
        body = GameObject::Create("Body", root->transform())->transform();
        auto* renderer = body->gameObject()->AddComponent<engine::MeshRenderer>();
        renderer->SetSharedMaterial(engine::Material::Create());
        // The label is not handed to the unit; being a child of the block is enough for it to be
        // found.
        label = GameObject::Create("Label", root->transform())->AddComponent<engine::TextMesh>();
        unit = root->AddComponent<BonusGaugeUnit>();
        unit->gaugeUnit = body;
        unit->unitFrame = frame;
        root->SetActive(true);
    }

    // Looked up afresh on each call, since colouring gives a block its own material instance and a
    // pointer kept from earlier could name the old one.
    engine::Material* BodyMaterial() {
        return engine::FindFirstRenderer(body->gameObject())->sharedMaterial();
    }

    testing_support::TestContext context;
    Transform* frame = nullptr;
    Transform* body = nullptr;
    engine::TextMesh* label = nullptr;
    BonusGaugeUnit* unit = nullptr;
};

// Each setter is called once, its target is then altered directly, and the same or a nearly equal
// value is set again. If the altered value survives, the setter compared with the last value it
// was given and skipped the write.
TEST_F(BonusGaugeUnitTest, SettersApplyOnlyOnARealChange) {
    unit->SetUnitLength(4.0f);
    ExpectNear(frame->localScale(), {1.0f, 2.0f, 4.0f});
    frame->SetLocalScale({1.0f, 2.0f, 9.0f});
    unit->SetUnitLength(4.0f);
    EXPECT_EQ(frame->localScale().z, 9.0f);

    unit->SetUnitScale({2.0f, 2.0f, 2.0f});
    ExpectNear(body->localScale(), {2.0f, 2.0f, 2.0f});
    body->SetLocalScale(Vec3(1.0f));
    unit->SetUnitScale({2.0f, 2.0f, 2.0f + 1e-6f});  // within the vector tolerance
    ExpectNear(body->localScale(), Vec3(1.0f));

    unit->SetUnitColor(Color::Red());
    EXPECT_EQ(BodyMaterial()->color(), Color::Red());
    BodyMaterial()->SetColor(Color::Blue());
    unit->SetUnitColor(Color(1.0f, 1e-6f, 0.0f, 1.0f));  // within the colour tolerance
    EXPECT_EQ(BodyMaterial()->color(), Color::Blue());
    // A real change still gets through after a skipped one.
    unit->SetUnitColor(Color::Green());
    EXPECT_EQ(BodyMaterial()->color(), Color::Green());
}

// Before the start the text is only stored, so the label keeps what it had; afterwards SetText
// writes through at once, without a step.
TEST_F(BonusGaugeUnitTest, ALabelSetBeforeStartShowsWhenTheBlockStarts) {
    label->SetText("authored");
    unit->SetText("x 20");
    EXPECT_EQ(label->text(), "authored");
    context.Step();
    EXPECT_EQ(label->text(), "x 20");
    unit->SetText("x 30");
    EXPECT_EQ(label->text(), "x 30");
    EXPECT_EQ(unit->Text(), "x 30");
}

TEST_F(BonusGaugeUnitTest, MissingPartsAreSkipped) {
    unit->gaugeUnit = nullptr;
    unit->unitFrame = nullptr;
    // Destroyed before the first step, so the block starts without any label to find.
    engine::Destroy(label->gameObject());
    context.Step();
    unit->SetUnitLength(2.0f);
    unit->SetUnitScale(Vec3(3.0f));
    unit->SetUnitColor(Color::Red());
    unit->SetText("x 1");
    // The values are kept even though there is nothing to apply them to.
    EXPECT_EQ(unit->UnitLength(), 2.0f);
    EXPECT_EQ(unit->UnitColor(), Color::Red());
    EXPECT_EQ(unit->Text(), "x 1");
    // The frame object still exists but is no longer assigned, so its depth stays at 3 and not the
    // 2 set above.
    ExpectNear(frame->localScale(), {1.0f, 2.0f, 3.0f});
}

}  // namespace
