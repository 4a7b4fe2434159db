/*
 * Drives the JSON lines analytics writer and reads back what it produced, either from the list it
 * keeps in memory or from a file in a folder made for the test. Initialize has to come before
 * LogEvent, and it writes a session_start line itself, so the expected line counts are one higher
 * than the number of logged events. The file tests cover appending, a half-written last line and a
 * path that cannot be opened at first.
 */
#include "engine/core/Log.h"
#include "engine/sdk/JsonLinesAnalytics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::JsonLinesAnalytics;
using nlohmann::json;

// Binary mode keeps the bytes as written, so line endings can be checked. A file that cannot be
// opened gives an empty string, which then shows up as a wrong line count.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A last line counts with or without its newline: "a\nb" and "a\nb\n" both give two lines. A test
// that cares about the final newline must look at the raw text.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class JsonLinesAnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Console output is a global switch, so TearDown turns it back on for the tests that
        // follow.
        engine::Log::SetConsoleEnabled(false);
        // The process id and the test name together give each test its own folder, even when
        // several processes run at once.
        folder_ = fs::temp_directory_path() /
                  ("runner-analytics-test-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        fs::remove_all(folder_);
        engine::Log::SetConsoleEnabled(true);
    }
    fs::path folder_;
};

TEST_F(JsonLinesAnalyticsTest, EachEventIsOneJsonObjectWithTimeSessionNameAndItsParameters) {
    auto sdk = JsonLinesAnalytics::InMemory();
    sdk->LogEvent("stage_start", {{"stage", "before"}});
    EXPECT_TRUE(sdk->lines().empty()) << "events before Initialize are dropped";

    sdk->Initialize();
    // The last parameter uses the reserved key "event" on purpose. The event's own name must win,
    // and the parameter is dropped.
    sdk->LogEvent("stage_clear", {{"stage", "first-run"},
                                  {"seconds", 12.5},
                                  {"coins", std::int64_t{7}},
                                  {"event", "not the name"}});
    ASSERT_EQ(sdk->lines().size(), 2u);
    const json start = json::parse(sdk->lines()[0]);
    const json clear = json::parse(sdk->lines()[1]);
    EXPECT_EQ(start["event"], "session_start");
    EXPECT_TRUE(std::regex_match(start["time"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")))
        << start["time"];
    EXPECT_TRUE(std::regex_match(start["session"].get<std::string>(), std::regex("[0-9a-f]{16}")));
    EXPECT_EQ(clear["session"], start["session"]);
    EXPECT_EQ(clear["event"], "stage_clear");
    EXPECT_EQ(clear["stage"], "first-run");
    // 12.5 has an exact binary form, so plain equality holds after the trip through text.
    EXPECT_EQ(clear["seconds"], 12.5);
    EXPECT_EQ(clear["coins"], 7);
    std::vector<std::string> keys;
    // The plain json type sorts its keys, so the line is parsed again with the ordered type to see
    // the written order: the fixed fields first, then the parameters as they were passed.
    const auto ordered = nlohmann::ordered_json::parse(sdk->lines()[1]);
    for (const auto& [key, value] : ordered.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys,
              (std::vector<std::string>{"time", "session", "event", "stage", "seconds", "coins"}));

    sdk->Initialize();
    // The last line is the session_start of the second Initialize. Had that call written nothing,
    // this would be the stage_clear line with the old session, and the check would fail.
    EXPECT_NE(json::parse(sdk->lines().back())["session"], start["session"])
        << "a new Initialize begins a new session";
}

TEST_F(JsonLinesAnalyticsTest, AwkwardTextStaysOnItsOwnLine) {
    auto sdk = JsonLinesAnalytics::InMemory();
    sdk->Initialize();
    const std::string names[] = {"two\nlines", "quote \" and \\ backslash", "ステージ",
                                 std::string("bad \xff\xfe utf-8")};
    for (const std::string& name : names) {
        sdk->LogEvent("stage_start", {{"stage", name}});
    }
    // Four names plus the session_start line make five, which is also why name i is found at line
    // i + 1.
    ASSERT_EQ(sdk->lines().size(), 1u + std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) {
        const std::string& line = sdk->lines()[i + 1];
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        const json event = json::parse(line);
        // The last name is not valid UTF-8, so it cannot come back unchanged. Its line must still
        // parse, but its text is not compared.
        if (i < 3) {
            EXPECT_EQ(event["stage"], names[i]);
        }
    }
}

TEST_F(JsonLinesAnalyticsTest, AppendsToTheFileAndKeepsWhatWasThere) {
    const fs::path file = folder_ / "analytics.jsonl";
    const std::string earlier = "{\"event\":\"session_start\",\"session\":\"earlier\"}\n";
    std::ofstream(file, std::ios::binary) << earlier;
    {
        auto sdk = JsonLinesAnalytics::InFile(file);
        sdk->Initialize();
        sdk->LogEvent("stage_start", {{"stage", "first-run"}});
        // On disk as soon as it is logged, before the SDK closes the file.
        EXPECT_EQ(Lines(ReadFile(file)).size(), 3u);
        // A writer that has a file does not also collect lines in memory.
        EXPECT_TRUE(sdk->lines().empty());
    }
    // Read again after the writer is destroyed, so anything it wrote while closing would be seen
    // here.
    const std::string text = ReadFile(file);
    EXPECT_TRUE(text.starts_with(earlier));
    const auto lines = Lines(text);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(json::parse(lines[1])["event"], "session_start");
    EXPECT_EQ(json::parse(lines[2])["stage"], "first-run");
    EXPECT_TRUE(text.ends_with("\n"));
}

TEST_F(JsonLinesAnalyticsTest, ALineCutShortByACrashIsEndedBeforeTheNextOne) {
    const fs::path file = folder_ / "analytics.jsonl";
    // The second record stops in mid-word with no newline. Without a newline added first,
    // session_start would be glued to it and lost as well.
    const std::string earlier = "{\"event\":\"session_start\"}\n{\"event\":\"stage_st";
    std::ofstream(file, std::ios::binary) << earlier;
    auto sdk = JsonLinesAnalytics::InFile(file);
    sdk->Initialize();
    sdk->LogEvent("stage_start", {{"stage", "first-run"}});

    const std::string text = ReadFile(file);
    EXPECT_TRUE(text.starts_with(earlier + "\n")) << text;
    const auto lines = Lines(text);
    ASSERT_EQ(lines.size(), 4u) << text;
    EXPECT_EQ(json::parse(lines[2])["event"], "session_start");
    EXPECT_EQ(json::parse(lines[3])["event"], "stage_start");
}

TEST_F(JsonLinesAnalyticsTest, AFolderThatCannotBeWrittenIsLoggedOnceAndWrittenOnceItCanBe) {
    // A regular file where the folder should be: no one, not even root, can create files in it.
    const fs::path folder = folder_ / "blocked";
    std::ofstream(folder) << "not a folder";
    // Capturing starts before the writer is created, so a warning counts whichever call gives it.
    engine::LogCapture log;
    auto sdk = JsonLinesAnalytics::InFile(folder / "analytics.jsonl");
    sdk->Initialize();
    sdk->LogEvent("stage_start", {{"stage", "lost"}});
    sdk->LogEvent("coins_earned", {{"amount", std::int64_t{1}}});
    // Three writes fail here, session_start and two events, but they share one warning.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Warning);
    EXPECT_THAT(log.lines()[0].text, ::testing::HasSubstr((folder / "analytics.jsonl").string()));

    // The same writer stays alive while the folder becomes usable, so it must try to open the file
    // again on a later event and not give up after the first failure.
    fs::remove(folder);
    fs::create_directories(folder);
    sdk->LogEvent("stage_start", {{"stage", "kept"}});
    const auto lines = Lines(ReadFile(folder / "analytics.jsonl"));
    // One line shows that failed events are not queued for later. The session_start is lost too,
    // so the file begins with a plain event.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(json::parse(lines[0])["stage"], "kept");
    EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace
