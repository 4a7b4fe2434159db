#pragma once

#include "engine/scene/JsonReader.h"
#include "engine/scene/StageLinter.h"
#include "engine/scene/StageLoader.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace stage_fuzz {

// A stage file to mutate, and the registration of the component types it names.
struct Seed {
    std::filesystem::path file;
    void (*registerTypes)();
};

inline std::string ReadFile(const std::filesystem::path& file) {
    std::string text;
    std::vector<engine::Diagnostic> diagnostics;
    EXPECT_TRUE(engine::ReadStageFile(file, text, diagnostics)) << file;
    return text;
}

inline void CollectPointers(const engine::Json& value, const std::string& path,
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

// Mutations of a seed stage: whatever the input, the loader builds the stage or nothing of it,
// and never crashes.
class StageFuzzTest : public ::testing::TestWithParam<Seed> {
protected:
    void SetUp() override {
        GetParam().registerTypes();
        seed = ReadFile(GetParam().file);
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

}  // namespace stage_fuzz
