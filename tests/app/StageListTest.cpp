/*
 * Checks how app::StageList loads an ordered list of stages from JSON, finds a stage in it, leads
 * from one to the next and refuses a broken list. The fixture puts stub stage files beside the
 * list in a scratch folder, because entries are resolved against the list's own folder and must
 * exist. The last test loads the shipped list instead and needs no fixture.
 */
#include "app/StageList.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class StageListTest : public ::testing::Test {
protected:
    // The stubs hold an empty object, which is enough here: loading the list asks that the files
    // exist, not that they can be played.
    void SetUp() override {
        std::filesystem::create_directories(folder_ / "stages");
        for (const char* stage : {"one.stage.json", "two.stage.json"}) {
            std::ofstream(folder_ / "stages" / stage) << "{}";
        }
    }

    std::filesystem::path Write(const std::string& text) {
        const auto file = folder_ / "stages" / "stages.json";
        std::ofstream(file) << text;
        return file;
    }

    // Must stay above folder_, since members are initialised in the order they are declared and
    // folder_ takes its path from this one.
    testing_support::ScratchFolder scratch_{"runner-list-test"};
    const std::filesystem::path folder_ = scratch_.path();
};

TEST_F(StageListTest, ReadsTheOrderAndLeadsFromEachStageToTheNext) {
    std::string error;
    // The leading comment line is part of the test: the loader has to accept comments in the list.
    const auto list = app::StageList::Load(Write(R"(// the order
        {"stages": [{"file": "one.stage.json"}, {"file": "two.stage.json", "clearDelay": 4.5}]})"),
                                           error);
    ASSERT_TRUE(list) << error;
    ASSERT_EQ(list->stages().size(), 2u);
    EXPECT_EQ(list->stages()[0].file, folder_ / "stages" / "one.stage.json");
    // The first entry gives no clearDelay, so it gets the default of one second.
    EXPECT_FLOAT_EQ(list->stages()[0].clearDelay, 1.0f);
    EXPECT_FLOAT_EQ(list->stages()[1].clearDelay, 4.5f);

    // However the file is spelt.
    EXPECT_EQ(list->IndexOf(folder_ / "stages" / ".." / "stages" / "two.stage.json"), 1);
    // The -1 for an unlisted stage can be handed straight to Next, which answers it with the first
    // stage.
    EXPECT_EQ(list->IndexOf(folder_ / "elsewhere.stage.json"), -1);
    EXPECT_EQ(list->Next(0), 1);
    EXPECT_EQ(list->Next(1), 0) << "the last leads back to the first";
    EXPECT_EQ(list->Next(-1), 0) << "a stage outside the list leads to the first";
}

TEST_F(StageListTest, RefusesABrokenListNamingTheFileAndTheFault) {
    // Pairs a list with a fragment its error must contain. Stages are numbered from 1 in messages,
    // so the missing three.stage.json, at index 1, is reported as stage 2.
    const std::pair<const char*, const char*> cases[] = {
        {"{\"stages\": [", "malformed JSON"},
        {"{\"stages\": []}", "at least one stage"},
        {"[]", "expected {\"stages\": [...]}"},
        {"{\"stages\": [{\"file\": \"one.stage.json\"}], \"extra\": 1}", "expected {\"stages\""},
        {"{\"stages\": [\"one.stage.json\"]}", "stage 1: expected {\"file\""},
        {"{\"stages\": [{\"file\": \"one.stage.json\"}, {\"file\": \"three.stage.json\"}]}",
         "stage 2: no stage file"},
        {"{\"stages\": [{\"file\": \"one.stage.json\", \"clearDelay\": -1}]}",
         "stage 1: unknown key or bad value 'clearDelay'"},
        {"{\"stages\": [{\"file\": \"one.stage.json\", \"name\": \"One\"}]}",
         "stage 1: unknown key or bad value 'name'"},
    };
    for (const auto& [text, fault] : cases) {
        std::string error;
        const auto file = Write(text);
        EXPECT_FALSE(app::StageList::Load(file, error)) << text;
        EXPECT_TRUE(error.starts_with(file.string() + ": ")) << error;
        EXPECT_NE(error.find(fault), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(app::StageList::Load(folder_ / "none.json", error));
    EXPECT_NE(error.find("cannot read the stage list"), std::string::npos) << error;
}

TEST(ShippedStageList, OpensOnTheRunnerStageAndListsEveryPlayableStage) {
    const auto content = std::filesystem::path(__FILE__).parent_path() / "../../content";
    std::string error;
    const auto list = app::StageList::Load(content / "stages/stages.json", error);
    ASSERT_TRUE(list) << error;
    EXPECT_EQ(list->stages().front().file.filename(), "runner.stage.json");
    // Any position will do for these two; only the opening stage has a fixed place.
    EXPECT_GE(list->IndexOf(content / "stages/first-run.stage.json"), 0);
    EXPECT_GE(list->IndexOf(content / "stages/sample.stage.json"), 0);
    EXPECT_EQ(list->IndexOf(content / "stages/gallery.stage.json"), -1)
        << "the gallery is for reviewing characters, not for playing through";
}

}  // namespace
