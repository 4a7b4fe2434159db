#include "SceneTestTypes.h"
#include "engine/scene/JsonReader.h"
#include "engine/scene/StageLinter.h"
#include "engine/scene/StageLoader.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace {

std::string ReadFile(const std::filesystem::path& file) {
    std::string text;
    std::vector<engine::Diagnostic> diagnostics;
    EXPECT_TRUE(engine::ReadStageFile(file, text, diagnostics)) << file;
    return text;
}

void CollectPointers(const engine::Json& value, const std::string& path,
                     std::vector<std::string>& out) {
    out.push_back(path);
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            CollectPointers(member, path + "/" + key, out);
        }
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i) {
            CollectPointers(value[i], path + "/" + std::to_string(i), out);
        }
    }
}

class StageFuzzTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        scene_tests::RegisterSceneTestTypes();
        const std::filesystem::path here = std::filesystem::path(__FILE__).parent_path();
        seed = ReadFile(here / GetParam());
        root = engine::Json::parse(seed, nullptr, true, true);
        CollectPointers(root, "", pointers);
    }

    // Loads and lints; a stage that loads is played for a frame and cleared away.
    engine::StageLoadResult Feed(const std::string& text) {
        engine::LintStageText(text, "fuzz.stage");
        engine::StageLoadResult result = engine::LoadStageFromText(text, "fuzz.stage");
        objectsAfterLastLoad = context.runtime().ActiveScene().objectCount();
        if (result.ok()) {
            context.Step();
        }
        context.runtime().LoadEmptyScene("fuzz");
        context.log().Clear();
        return result;
    }

    // Whatever the input: the stage builds, or nothing of it does.
    void ExpectBuiltOrReported(const engine::StageLoadResult& result) const {
        if (!result.ok()) {
            EXPECT_TRUE(result.roots.empty());
            EXPECT_EQ(objectsAfterLastLoad, 0u) << result.Report();
        }
    }

    testing_support::TestContext context;
    std::size_t objectsAfterLastLoad = 0;
    std::mt19937 random{20261222};
    std::string seed;
    engine::Json root;
    std::vector<std::string> pointers;
};

TEST_P(StageFuzzTest, TheSeedLoads) {
    engine::StageLoadResult result = Feed(seed);
    EXPECT_TRUE(result.ok()) << result.Report();
}

TEST_P(StageFuzzTest, ByteFlipsAndSplicesNeverCrash) {
    for (int round = 0; round < 800; ++round) {
        std::string text = seed;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = random() % text.size();
            if (random() % 3 == 0) {
                const std::size_t from = random() % text.size();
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
        const std::size_t length = random() % lastBrace;
        engine::StageLoadResult result = Feed(seed.substr(0, length));
        ASSERT_FALSE(result.ok()) << "length " << length;
        ASSERT_EQ(result.diagnostics.size(), 1u);
        EXPECT_GT(result.diagnostics[0].line, 0);
        EXPECT_NE(result.diagnostics[0].message.find("malformed JSON"), std::string::npos);
    }
}

TEST_P(StageFuzzTest, TypeSwapsNeverCrash) {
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
            named = named || diagnostic.jsonPath.rfind(pointer, 0) == 0;
        }
        EXPECT_TRUE(named) << pointer << "\n" << result.Report();
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, StageFuzzTest,
                         ::testing::Values("field-kinds.stage.json",
                                           "../../../content/stages/sample.stage.json"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return info.index == 0 ? std::string("FieldKinds")
                                                    : std::string("Sample");
                         });

}  // namespace
