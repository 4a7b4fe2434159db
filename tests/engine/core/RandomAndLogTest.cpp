/*
 * Checks that equally seeded random generators draw equal numbers inside their bounds, and that
 * logged messages reach a capture in order with their placeholders filled in. The generators are
 * local to each test, while the log's console switch is global, so the log test turns the console
 * off and back on around its own messages.
 */
#include "engine/core/Log.h"
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(RandomTest, SameSeedSameSequenceAndRangesKeepTheirBounds) {
    engine::RandomGenerator a(42);
    engine::RandomGenerator b(42);
    engine::RandomGenerator other(43);
    bool differs = false;
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        float value = a.Range(-60.0f, 60.0f);
        EXPECT_EQ(value, b.Range(-60.0f, 60.0f));
        differs = differs || value != other.Range(-60.0f, 60.0f);
        EXPECT_GE(value, -60.0f);
        EXPECT_LE(value, 60.0f);
        int index = a.Range(0, 3);
        // Drawn only to keep b in step: a takes two numbers per pass, so without this the
        // sequences would part on the second pass.
        b.Range(0, 3);
        EXPECT_GE(index, 0);
        EXPECT_LT(index, 3);
        seen.insert(index);
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(a.Range(5, 5), 5) << "an empty range gives its minimum";
    EXPECT_EQ(a.Range(5, 2), 5);
}

TEST(RandomTest, UnitValueReachesBothEnds) {
    // Value() maps the top 24 bits onto [0, 1] with both ends reachable.
    engine::RandomGenerator generator(7);
    float low = 1.0f;
    float high = 0.0f;
    for (int i = 0; i < 200000; ++i) {
        float v = generator.Value();
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // With 200000 draws about 20 should fall below 1e-4, so a miss at either end would point to
    // the mapping.
    EXPECT_LT(low, 1e-4f);
    EXPECT_GT(high, 1.0f - 1e-4f);
    EXPECT_LE(high, 1.0f);
}

TEST(LogTest, ComposesNumberedPlaceholdersAndReachesSinks) {
    engine::Log::SetConsoleEnabled(false);
    engine::LogCapture capture;
    engine::Log::Format("GetResized: \ntex.width={0}, tex.height={1}, again {0}", 1000, 500);
    engine::Log::Format("texture.isReadable={0}", true);
    engine::Log::Format("{0} of {1}", 0.5f, std::string("x"));
    // The placeholder is never closed, so the text comes out unchanged and the argument is left
    // out.
    engine::Log::Format("broken {0", 1);
    engine::Log::Warning("careful");
    engine::Log::SetConsoleEnabled(true);

    EXPECT_EQ(capture.texts(), (std::vector<std::string>{
                                   "GetResized: \ntex.width=1000, tex.height=500, again 1000",
                                   "texture.isReadable=True", "0.5 of x", "broken {0", "careful"}));
    EXPECT_EQ(capture.lines().back().level, engine::LogLevel::Warning);
}

}  // namespace
