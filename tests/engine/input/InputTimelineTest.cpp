#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputModule.h"
#include "engine/input/InputTimeline.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <filesystem>

using engine::Input;
using engine::InputTimeline;
using engine::KeyCode;
using engine::TimedInput;

namespace {

constexpr const char* kTimeline = R"(// a drag to the right, then a jump
{"t": 0.1, "event": "pointerDown", "x": 540, "y": 300}
{"t": 0.2, "event": "pointerMove", "x": 600, "y": 300}

{"t": 0.3, "event": "pointerUp", "x": 600, "y": 300}
{"t": 0.3, "event": "keyDown", "key": "Space"}
{"t": 0.4, "event": "keyUp", "key": "Space"}
{"t": 0.5, "event": "touchDown", "id": 2, "x": 10, "y": 20}
{"t": 0.6, "event": "touchUp", "id": 2, "x": 10, "y": 20}
{"t": 0.6, "event": "frame", "dt": 0.0166}
)";

TEST(InputTimelineTest, ParsesEventsAndRoundTripsThroughJsonLines) {
    auto parsed = InputTimeline::Parse(kTimeline);
    ASSERT_TRUE(parsed.timeline) << parsed.error;
    const auto& events = parsed.timeline->events();
    ASSERT_EQ(events.size(), 8u);
    EXPECT_EQ(events[3].kind, TimedInput::Kind::KeyDown);
    EXPECT_EQ(events[3].key, KeyCode::Space);
    EXPECT_EQ(events[5].fingerId, 2);
    EXPECT_EQ(parsed.timeline->FrameTimes(), std::vector<float>{0.0166f});

    auto again = InputTimeline::Parse(parsed.timeline->ToJsonLines());
    ASSERT_TRUE(again.timeline) << again.error;
    EXPECT_EQ(again.timeline->ToJsonLines(), parsed.timeline->ToJsonLines());
}

TEST(InputTimelineTest, RefusesBadLinesNamingTheLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"{\"t\": 0, \"event\": \"keyDown\", \"key\": \"Spaec\"}", "demo:1: unknown key \"Spaec\""},
        {"{\"t\": 1, \"event\": \"keyDown\", \"key\": \"A\"}\n{\"t\": 0.5, \"event\": \"keyUp\", "
         "\"key\": \"A\"}",
         "demo:2: time goes backwards (0.500000 after 1.000000)"},
        {"\n\n{\"t\": 0, \"event\": ", "demo:3: malformed JSON"},
        {"{\"t\": 0, \"event\": \"wave\"}", "demo:1: unknown event \"wave\""},
        {"{\"t\": 0, \"event\": \"pointerDown\", \"y\": 3}", "demo:1: missing \"x\""},
        {"{\"t\": -1, \"event\": \"pointerDown\", \"x\": 1, \"y\": 3}",
         "demo:1: \"t\" must not be negative"},
        {"{\"t\": 0, \"event\": \"touchDown\", \"id\": 1.5, \"x\": 1, \"y\": 3}",
         "demo:1: missing \"id\" of the finger (a whole number from 0)"},
        {"[1, 2]", "demo:1: each line must be a JSON object"},
        {"{\"t\": 0, \"event\": \"frame\", \"dt\": 0}", "demo:1: \"dt\" must be positive"},
    };
    for (auto [text, error] : cases) {
        auto parsed = InputTimeline::Parse(text, "demo");
        EXPECT_FALSE(parsed.timeline) << text;
        EXPECT_EQ(parsed.error, error);
    }
    auto missing = InputTimeline::Load("/nonexistent/timeline.jsonl");
    EXPECT_FALSE(missing.timeline);
    EXPECT_EQ(missing.error, "/nonexistent/timeline.jsonl: cannot be read: no such file");
    auto folder = InputTimeline::Load(std::filesystem::temp_directory_path());
    EXPECT_FALSE(folder.timeline);
    EXPECT_NE(folder.error.find("cannot be read: it is a folder"), std::string::npos);
}

TEST(InputTimelineTest, PlaybackDeliversEachEventInTheFrameItsTimeIsReached) {
    testing_support::TestContext context;
    engine::InputTimelinePlayer player(*InputTimeline::Parse(kTimeline).timeline);
    context.runtime().Module<engine::InputModule>().AddSource(
        [&player](double time) { player.ApplyUntil(time); });

    std::vector<std::string> seen;
    for (int frame = 0; frame < 45; ++frame) {
        context.Step();
        const float now = engine::Time::time();
        if (Input::GetMouseButtonDown(0)) {
            seen.push_back("down@" + std::to_string(engine::Time::frameCount()));
        }
        if (Input::GetKeyDown(KeyCode::Space)) {
            seen.push_back("space@" + std::to_string(engine::Time::frameCount()));
        }
        if (now >= 0.2f && now < 0.2f + 1.0f / 60) {
            EXPECT_EQ(Input::mousePosition().x, 600.0f);
        }
    }
    // 0.1 s is first reached in frame 6, 0.3 s in frame 18 (time 18/60); the touch at 0.5 s
    // drives the pointer too.
    EXPECT_EQ(seen, (std::vector<std::string>{"down@6", "space@18", "down@30"}));
    EXPECT_TRUE(player.finished());
}

}  // namespace
