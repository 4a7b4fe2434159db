/*
 * Feeds damaged copies of a seed stage to the linter and the loader through the fixture's Feed.
 * The damage goes either into the raw text, by byte edits and truncation, or into the parsed tree,
 * by replacing the value at a random JSON pointer. Some tests accept any outcome that is fully
 * built or leaves nothing behind, others demand an error and check where it points. The random
 * generator starts from a fixed number, so a run repeats the same inputs.
 */
#include "engine/scene/StageFuzzTest.h"

#include "SceneTestTypes.h"

#include <gtest/gtest.h>

namespace stage_fuzz {

// The mutations below only tell something if the undamaged seed loads.
TEST_P(StageFuzzTest, TheSeedLoads) {
    engine::StageLoadResult result = Feed(seed);
    EXPECT_TRUE(result.ok()) << result.Report();
}

TEST_P(StageFuzzTest, ByteFlipsAndSplicesNeverCrash) {
    for (int round = 0; round < 800; ++round) {
        std::string text = seed;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            // Edits never shorten the text, so with a non-empty seed the modulo never divides by
            // zero.
            const std::size_t at = random() % text.size();
            if (random() % 3 == 0) {
                const std::size_t from = random() % text.size();
                // substr gives a separate string of at most 63 bytes, cut short at the end of the
                // text, so a piece can be inserted into the text it came from.
                text.insert(at, text.substr(from, random() % 64));
            } else {
                text[at] = static_cast<char>(random() % 256);
            }
        }
        ExpectBuiltOrReported(Feed(text));
    }
}

TEST_P(StageFuzzTest, TruncationsAreMalformedJsonWithAPosition) {
    const std::size_t lastBrace = seed.rfind('}');
    for (int round = 0; round < 200; ++round) {
        // The length stays below the position of the last closing brace, so that brace is always
        // cut off. Length 0, an empty text, has to be reported as malformed too.
        const std::size_t length = random() % lastBrace;
        engine::StageLoadResult result = Feed(seed.substr(0, length));
        ASSERT_FALSE(result.ok()) << "length " << length;
        ASSERT_EQ(result.diagnostics.size(), 1u);
        EXPECT_GT(result.diagnostics[0].line, 0);
        EXPECT_NE(result.diagnostics[0].message.find("malformed JSON"), std::string::npos);
    }
}

TEST_P(StageFuzzTest, TypeSwapsNeverCrash) {
    // Values of every JSON kind, plus some at the limits: 4294967296 is 2^32 and does not fit a
    // 32-bit int, and 1e39 exceeds the largest float, about 3.4e38.
    const std::vector<engine::Json> palette = {0,
                                               -1,
                                               4294967296LL,
                                               1e39,
                                               2.5,
                                               "",
                                               "x",
                                               "#00000000",
                                               true,
                                               nullptr,
                                               engine::Json::array(),
                                               engine::Json::array({1, 2, 3}),
                                               engine::Json::object(),
                                               engine::Json({{"object", "Nope"}}),
                                               engine::Json({{"template", 3}})};
    for (int round = 0; round < 600; ++round) {
        engine::Json mutated = root;
        // pointers[0] is the root with its empty path; starting at 1 keeps the outer value in
        // place.
        const std::string& pointer = pointers[1 + random() % (pointers.size() - 1)];
        mutated[engine::Json::json_pointer(pointer)] = palette[random() % palette.size()];
        ExpectBuiltOrReported(Feed(mutated.dump()));
    }
}

// An object with a key nothing knows is wrong in every place of a stage file.
TEST_P(StageFuzzTest, AStrayObjectIsReportedWhereItIs) {
    for (int round = 0; round < 150; ++round) {
        const std::string& pointer = pointers[1 + random() % (pointers.size() - 1)];
        engine::Json mutated = root;
        mutated[engine::Json::json_pointer(pointer)] = engine::Json({{"bogus", 1}});
        engine::StageLoadResult result = Feed(mutated.dump());
        ASSERT_FALSE(result.ok()) << pointer;
        bool named = false;
        for (const engine::Diagnostic& diagnostic : result.diagnostics) {
            // The error may lie at the object itself or deeper, as at its bogus key, so a path
            // that begins with the pointer counts.
            named = named || diagnostic.jsonPath.rfind(pointer, 0) == 0;
        }
        EXPECT_TRUE(named) << pointer << "\n" << result.Report();
    }
}

const std::filesystem::path kHere = std::filesystem::path(__FILE__).parent_path();

INSTANTIATE_TEST_SUITE_P(
    Fixtures, StageFuzzTest,
    ::testing::Values(Seed{kHere / "field-kinds.stage.json", scene_tests::RegisterSceneTestTypes}),
    [](const ::testing::TestParamInfo<Seed>&) { return std::string("FieldKinds"); });

}  // namespace stage_fuzz
