/*
 * Checks the formation ZombiGenerator builds under itself from a count, a maximum number of
 * columns and an origin. HordeStage writes a small stage with those values, the loader creates the
 * generator, and the first step makes it spawn its copies. The tests then read the children in
 * order and compare their local or world positions with tables. Nothing is spawned by loading
 * alone, so the step must come before the positions are read.
 */
#include "engine/core/GameObject.h"
#include "engine/scene/StageLoader.h"
#include "game/GameComponents.h"
#include "game/zombie/ZombiGenerator.h"
#include "support/Expect.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

using engine::GameObject;
using engine::Vec3;

namespace {

// A stage with a "Standee" template (turned half round, twice as tall) and a horde generator
// "Horde" at (3, 0, 10) turned a quarter round.
std::string HordeStage(const Vec3& origin, int count, int maxColumns) {
    // Doubled braces come out of fmt as single ones, which JSON needs; the bare {} are filled in
    // order with the origin, the count and the column limit.
    return fmt::format(R"({{
  "templates": [{{"name": "Standee", "rotation": [0, 180, 0], "scale": [1, 2, 1]}}],
  "objects": [
    {{"name": "Horde", "position": [3, 0, 10], "rotation": [0, 90, 0],
     "components": [{{"type": "ZombiGenerator", "origin": [{}, {}, {}],
                     "zombieTemplate": {{"template": "Standee"}},
                     "numberOfZombies": {}, "maxColumns": {}}}]}}]
}})",
                       origin.x, origin.y, origin.z, count, maxColumns);
}

// The first row has two places and each next row one more, up to maxColumns; the row after a full
// one is one narrower. Places are 1 apart and centred on x = 0. A last row that runs out of
// zombies is not centred again but filled from its left end, so a lone sixth zombie stands at
// -0.5.
TEST(ZombiGeneratorTest, LaysRowsOutByCountAndColumns) {
    struct Case {
        int count;
        int maxColumns;
        Vec3 origin;
        std::vector<Vec3> expected;
    };
    // The gaps between rows grow by 0.2: 1.4, 1.6, 1.8, 2.0, which puts the rows at z = 0, 1.4,
    // 3.0, 4.8 and 6.8 from the origin. The origin's y and z shift the formation but its x does
    // not: 7 in the first case still gives -0.5. Zero or negative counts give no zombies.
    const std::vector<Case> cases{
        {1, 3, {7, 0.5f, 2}, {{-0.5f, 0.5f, 2}}},
        // Rows of 2, 3 and a last one cut short.
        {6,
         3,
         {0, 0, 0},
         {{-0.5f, 0, 0},
          {0.5f, 0, 0},
          {-1, 0, 1.4f},
          {0, 0, 1.4f},
          {1, 0, 1.4f},
          {-0.5f, 0, 3.0f}}},
        // Rows of 2, 3, 2, 3, 2, ever further apart.
        {12,
         3,
         {0, 0, 1},
         {{-0.5f, 0, 1},
          {0.5f, 0, 1},
          {-1, 0, 2.4f},
          {0, 0, 2.4f},
          {1, 0, 2.4f},
          {-0.5f, 0, 4.0f},
          {0.5f, 0, 4.0f},
          {-1, 0, 5.8f},
          {0, 0, 5.8f},
          {1, 0, 5.8f},
          {-0.5f, 0, 7.8f},
          {0.5f, 0, 7.8f}}},
        // Rows of 2, 3, 4, then 3.
        {10,
         4,
         {0, 0, 0},
         {{-0.5f, 0, 0},
          {0.5f, 0, 0},
          {-1, 0, 1.4f},
          {0, 0, 1.4f},
          {1, 0, 1.4f},
          {-1.5f, 0, 3.0f},
          {-0.5f, 0, 3.0f},
          {0.5f, 0, 3.0f},
          {1.5f, 0, 3.0f},
          {-1, 0, 4.8f}}},
        // Rows of 2, 1, 2: the single zombie on the centre line.
        {5,
         2,
         {0, 0, 0},
         {{-0.5f, 0, 0}, {0.5f, 0, 0}, {0, 0, 1.4f}, {-0.5f, 0, 3.0f}, {0.5f, 0, 3.0f}}},
        {0, 3, {0, 0, 0}, {}},
        {-2, 3, {0, 0, 0}, {}},
    };
    game::RegisterGameComponents();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " zombies, at most " << c.maxColumns);
        // A new context for each case, so that the stages don't mix and "Horde" is found only
        // once.
        testing_support::TestContext context;
        const engine::StageLoadResult result =
            engine::LoadStageFromText(HordeStage(c.origin, c.count, c.maxColumns), "horde");
        ASSERT_TRUE(result.ok()) << result.Report();
        engine::Transform* horde = GameObject::Find("Horde")->transform();
        EXPECT_EQ(horde->childCount(), 0) << "built when it starts";
        context.Step();
        // Stops here on a wrong count, because the loop uses the child's index to read the table.
        ASSERT_EQ(horde->childCount(), static_cast<int>(c.expected.size()));
        for (int i = 0; i < horde->childCount(); ++i) {
            SCOPED_TRACE(i);
            engine::Transform* zombie = horde->GetChild(i);
            testing_support::ExpectNear(zombie->localPosition(),
                                        c.expected[static_cast<std::size_t>(i)], 1e-4f);
            // The template's own turn and scale, relative to the generator.
            testing_support::ExpectNear(zombie->localEulerAngles(), {0, 180, 0}, 1e-3f);
            testing_support::ExpectNear(zombie->localScale(), {1, 2, 1});
        }
    }
}

// Three zombies fill the first row and begin the second. Child 0 is locally at (-0.5, 0, 2), so in
// the world at x = 3 + 2 = 5 and z = 10 + 0.5. Child 2 is locally at (-1, 0, 3.4), so at (6.4, 0,
// 11).
TEST(ZombiGeneratorTest, RowsGrowAlongTheGeneratorsOwnAxes) {
    game::RegisterGameComponents();
    testing_support::TestContext context;
    ASSERT_TRUE(engine::LoadStageFromText(HordeStage({0, 0, 2}, 3, 3), "horde").ok());
    context.Step();
    engine::Transform* horde = GameObject::Find("Horde")->transform();
    ASSERT_EQ(horde->childCount(), 3);
    // Turned a quarter round, the generator's +z is world +x and its +x world -z.
    testing_support::ExpectNear(horde->GetChild(0)->position(), {5, 0, 10.5f});
    testing_support::ExpectNear(horde->GetChild(2)->position(), {6.4f, 0, 11});
}

}  // namespace
