/*
 * Checks timed input scripts: parsing them from JSON lines, writing them back, refusing bad lines
 * with an exact message, and playing them into a running engine. Parse and Load return a result
 * holding either a timeline or an error text, so the timeline must be checked before it is used.
 * For playback, a player is registered as a source with the input module and applies its events up
 * to the time it is handed. The range limits met in the error cases are also those the writer has
 * to respect, or its own output could not be read back.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputModule.h"
#include "engine/input/InputTimeline.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <random>

using engine::Input;
using engine::InputTimeline;
using engine::KeyCode;
using engine::TimedInput;

namespace {

// Holds a comment line and a blank line, which the parser skips, and events that share a time,
// which is allowed because time may stand still but not go back.
constexpr const char* kTimeline = R"(// a drag to the right, then a jump
{"t": 0, "event": "screen", "width": 540, "height": 960}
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
    // The screen and frame lines count as events too, so the Space press is at index 4 and the
    // touch of finger 2 at index 6.
    ASSERT_EQ(events.size(), 9u);
    EXPECT_EQ(events[4].kind, TimedInput::Kind::KeyDown);
    EXPECT_EQ(events[4].key, KeyCode::Space);
    EXPECT_EQ(events[6].fingerId, 2);
    EXPECT_EQ(parsed.timeline->FrameTimes(), std::vector<float>{0.0166f});
    EXPECT_EQ(parsed.timeline->ScreenSize(), (std::pair{540, 960}));
    EXPECT_FALSE(InputTimeline::Parse("{\"t\": 0, \"event\": \"keyDown\", \"key\": \"A\"}")
                     .timeline->ScreenSize())
        << "a timeline written by hand names no size";

    auto again = InputTimeline::Parse(parsed.timeline->ToJsonLines());
    ASSERT_TRUE(again.timeline) << again.error;
    // Compares text with text: once written, a timeline must come out identical after another pass
    // through the parser.
    EXPECT_EQ(again.timeline->ToJsonLines(), parsed.timeline->ToJsonLines());
}

// Whatever a timeline holds, its own writer writes it so that it reads back the same: events
// added out of the readable range are kept at its edge.
TEST(InputTimelineTest, WhatIsWrittenReadsBackTheSame) {
    // A fixed seed makes a failure repeatable.
    std::mt19937 random(20261225);
    std::uniform_real_distribution<double> wide(-1e9, 1e9);
    // Signed zero, a value near the smallest float, values near the largest, and fractions with no
    // exact binary form: numbers that are easily altered by printing and reading.
    const std::vector<double> extremes = {0.0,    -0.0,    1e-45, 1e5, -1e5,      1e6,
                                          3.4e38, -3.4e38, 1e-7,  0.1, 1.0 / 3.0, 2e6};
    InputTimeline timeline;
    double time = 0.0;
    for (int i = 0; i < 400; ++i) {
        TimedInput event;
        // Mostly small steps, now and then one far past the longest time a timeline holds.
        time += i % 97 == 0 ? 4e5 : std::abs(wide(random)) * 1e-9;
        // The large steps fall at i = 0, 97, 194, 291 and 388. The third brings the time to over
        // 1.2 million, past the limit of 1000000, so later events must all be kept at that limit
        // without seeming to go backwards.
        event.time = time;
        event.kind = std::array{TimedInput::Kind::PointerMove, TimedInput::Kind::TouchDown,
                                TimedInput::Kind::Frame}[static_cast<std::size_t>(i % 3)];
        // Every seventh event takes an extreme. As 7 and the 12 extremes share no factor, the
        // index i % 12 gets round to all of them within 84 events.
        const double x =
            i % 7 == 0 ? extremes[static_cast<std::size_t>(i) % extremes.size()] : wide(random);
        // x mostly lies far beyond the readable 100000, whereas y is scaled to fill just that
        // range.
        event.position = {static_cast<float>(x), static_cast<float>(wide(random) * 1e-4)};
        event.fingerId = i % 5;
        // The added 1e-4 keeps the frame time above zero, which the parser refuses. The extremes
        // push it far past the upper limit of 1.
        event.frameTime = static_cast<float>(std::abs(x) * 1e-9 + 1e-4);
        timeline.Add(event);
    }
    const std::string written = timeline.ToJsonLines();
    auto read = InputTimeline::Parse(written);
    ASSERT_TRUE(read.timeline) << read.error;
    // The comparison is with the written text, not with the events added, since those may have
    // been moved to the edge of the range.
    EXPECT_EQ(read.timeline->ToJsonLines(), written);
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
         "demo:1: \"t\" is -1, outside 0..1000000"},
        {"{\"t\": 1e300, \"event\": \"keyDown\", \"key\": \"A\"}",
         "demo:1: \"t\" is 1e+300, outside 0..1000000"},
        {"{\"t\": 0, \"event\": \"pointerDown\", \"x\": 1e39, \"y\": 3}",
         "demo:1: \"x\" is 1e+39, outside -100000..100000"},
        {"{\"t\": 0, \"event\": \"frame\", \"dt\": 5}", "demo:1: \"dt\" is 5, outside 0..1"},
        {"{\"t\": 0, \"event\": \"frame\", \"dt\": 1e400}",
         "demo:1: number too large: '1e400' is beyond a double's range"},
        {"{\"t\": 0, \"event\": \"touchDown\", \"x\": 1, \"y\": 3}",
         "demo:1: missing \"id\" of the finger (a whole number from 0)"},
        {"{\"t\": 0, \"event\": \"touchDown\", \"id\": 1.5, \"x\": 1, \"y\": 3}",
         "demo:1: \"id\" of the finger is 1.5, not a whole number from 0 to 1000000"},
        {"{\"t\": 0, \"event\": \"touchDown\", \"id\": -1, \"x\": 1, \"y\": 3}",
         "demo:1: \"id\" of the finger is -1, not a whole number from 0 to 1000000"},
        {"[1, 2]", "demo:1: each line must be a JSON object"},
        {"{\"t\": 0, \"event\": \"frame\", \"dt\": 0}", "demo:1: \"dt\" must be positive"},
        {"{\"t\": 0, \"event\": \"screen\", \"width\": 540}",
         "demo:1: \"height\" must be a whole number of pixels, 1 to 16384"},
        {"{\"t\": 0, \"event\": \"screen\", \"width\": 0, \"height\": 960}",
         "demo:1: \"width\" must be a whole number of pixels, 1 to 16384"},
    };
    for (auto [text, error] : cases) {
        // The second argument is the name put in front of the line number in errors.
        auto parsed = InputTimeline::Parse(text, "demo");
        EXPECT_FALSE(parsed.timeline) << text;
        EXPECT_EQ(parsed.error, error);
    }
    auto missing = InputTimeline::Load("/nonexistent/timeline.jsonl");
    EXPECT_FALSE(missing.timeline);
    EXPECT_EQ(missing.error, "/nonexistent/timeline.jsonl: cannot be read: no such file");
    auto folder = InputTimeline::Load(std::filesystem::temp_directory_path());
    EXPECT_FALSE(folder.timeline);
    // The temporary folder's path differs between machines, so just the end of the message is
    // looked for.
    EXPECT_NE(folder.error.find("cannot be read: it is a folder"), std::string::npos);
}

TEST(InputTimelineTest, PlaybackDeliversEachEventInTheFrameItsTimeIsReached) {
    testing_support::TestContext context;
    engine::InputTimelinePlayer player(*InputTimeline::Parse(kTimeline).timeline);
    // The source holds the player by reference, so the player has to stay alive for as long as
    // frames are stepped.
    context.runtime().Module<engine::InputModule>().AddSource(
        [&player](double time) { player.ApplyUntil(time); });

    std::vector<std::string> seen;
    // 45 frames of 1/60 s reach 0.75 s, past the last event at 0.6 s, so the player can finish.
    for (int frame = 0; frame < 45; ++frame) {
        context.Step();
        const float now = engine::Time::time();
        if (Input::GetMouseButtonDown(0)) {
            seen.push_back("down@" + std::to_string(engine::Time::frameCount()));
        }
        if (Input::GetKeyDown(KeyCode::Space)) {
            seen.push_back("space@" + std::to_string(engine::Time::frameCount()));
        }
        // A window one frame long picks out the frame that reaches the move at 0.2 s, before the
        // later touch takes the pointer elsewhere.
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
