/*
 * Feeds mouse and touch input to a gesture handler and compares the notifications it sends, in
 * order and by frame, with expected lists. A recorder derived from the handler turns each callback
 * into a line of text in a journal. Mouse cases run actions just before chosen frames, and touch
 * cases play a timeline by engine time. Several cases hinge on the standby after a tap, during
 * which the handler waits to see whether a second press turns it into a drag.
 */
#include "game/input/TouchScreenHandler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/input/InputTimeline.h"
#include "support/Recorder.h"
#include "support/TestContext.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using engine::InputDevice;
using engine::Vec2;
using engine::Vec3;
using game::TouchScreenHandler;
using testing_support::Journal;
using testing_support::TestContext;

namespace {

using Entries = std::vector<std::string>;

std::string At(Vec3 p) {
    return fmt::format("{},{}", p.x, p.y);
}
std::string At(Vec2 p) {
    return fmt::format("{},{}", p.x, p.y);
}

// Writes each notification with its positions to a journal, prefixed with the frame number.
class GestureRecorder : public TouchScreenHandler {
public:
    // Not owned, and used without a check, so it must be set before the first notification and
    // outlive the last one.
    Journal* journal = nullptr;
    using TouchScreenHandler::CurrentState;
    using TouchScreenHandler::SetUseTouchAndDrag;
    using TouchScreenHandler::StartMousePosition;

protected:
    void OnTouchStarted(Vec3 p) override { Note("Started " + At(p)); }
    void OnTouching(Vec3 p) override { Note("Touching " + At(p)); }
    void OnTouchEnded(Vec3 p) override { Note("Ended " + At(p)); }
    void OnSingleTouchUp(Vec3 p) override { Note("SingleUp " + At(p)); }
    void OnPinching(const engine::Touch& zero, const engine::Touch& one) override {
        Note("Pinching " + At(zero.position) + " " + At(one.position));
    }
    void OnTouchAndDragging(Vec3 p, Vec3 last) override {
        Note("Dragging " + At(p) + " from " + At(last));
    }

private:
    // Because of the frame number, the lists also pin down the frame in which a callback comes,
    // and show frames without one as gaps.
    void Note(const std::string& what) {
        journal->Add(std::to_string(engine::Time::frameCount()) + " " + what);
    }
};

GestureRecorder* MakeRecorder(Journal& journal, bool useTouchAndDrag) {
    auto* recorder = engine::GameObject::Create("Gestures")->AddComponent<GestureRecorder>();
    recorder->journal = &journal;
    recorder->SetUseTouchAndDrag(useTouchAndDrag);
    return recorder;
}

// The pointer moves before the button goes down, so the press is seen at the new position.
void Down(float x, float y) {
    InputDevice::MoveMouse({x, y});
    InputDevice::PressMouseButton(0);
}
void MoveTo(float x, float y) {
    InputDevice::MoveMouse({x, y});
}
void Up(float x, float y) {
    InputDevice::MoveMouse({x, y});
    InputDevice::ReleaseMouseButton(0);
}

// Mouse input by frame: each action runs just before its frame (numbered from 1) is stepped.
// Frames last 1/64 s, which binary floating point holds exactly, so that a standby begun in
// frame 3 ends in frame 23 (20/64 = 0.313 s; 19/64 = 0.297 s).
struct MouseScenario {
    const char* what;
    bool useTouchAndDrag;
    // The key is the number of the frame that first sees the input; frames without an entry are
    // stepped with the input unchanged.
    std::multimap<int, std::function<void()>> actions;
    int frames;
    Entries expected;
};

TEST(TouchScreenHandlerTest, MouseGesturesNotifyInOrder) {
    // A tap is a release less than 20 pixels in a straight line from the press: 19.9 counts, while
    // (12, 16) is exactly 20 and does not. SingleUp comes before Ended, but with touch and drag in
    // use it is held back until the standby runs out, and no Ended follows. In the last case the
    // second press continues the first touch, so it brings Touching rather than Started, and its
    // release 50 pixels from the first press is no tap.
    const std::vector<MouseScenario> scenarios{
        {"a drag",
         false,
         {{1, [] { Down(100, 100); }}, {3, [] { MoveTo(200, 100); }}, {4, [] { Up(200, 100); }}},
         5,
         {"1 Started 100,100", "2 Touching 100,100", "3 Touching 200,100", "4 Ended 200,100"}},
        {"a release 19.9 pixels away is a tap",
         false,
         {{1, [] { Down(100, 100); }}, {3, [] { Up(119.9f, 100); }}},
         4,
         {"1 Started 100,100", "2 Touching 100,100", "3 SingleUp 119.9,100", "3 Ended 119.9,100"}},
        {"a release 20 pixels away is none",
         false,
         {{1, [] { Down(100, 100); }}, {3, [] { Up(112, 116); }}},
         4,
         {"1 Started 100,100", "2 Touching 100,100", "3 Ended 112,116"}},
        {"a tap waiting for a drag that never comes",
         true,
         {{1, [] { Down(100, 100); }}, {3, [] { Up(100, 100); }}},
         30,
         {"1 Started 100,100", "2 Touching 100,100", "23 SingleUp 100,100"}},
        {"a press released before the next frame waits in TouchStarted",
         false,
         {{1,
           [] {
               Down(100, 100);
               Up(100, 100);
           }},
          {4, [] { Down(150, 100); }},
          {6, [] { Up(150, 100); }}},
         7,
         {"1 Started 100,100", "4 Touching 150,100", "5 Touching 150,100", "6 Ended 150,100"}},
    };
    for (const MouseScenario& scenario : scenarios) {
        TestContext context;
        Journal journal;
        MakeRecorder(journal, scenario.useTouchAndDrag);
        for (int frame = 1; frame <= scenario.frames; ++frame) {
            auto [first, last] = scenario.actions.equal_range(frame);
            for (auto it = first; it != last; ++it) {
                it->second();
            }
            context.Step(1, 1.0f / 64.0f);
        }
        EXPECT_EQ(journal.entries(), scenario.expected) << scenario.what;
    }
}

TEST(TouchScreenHandlerTest, ASecondPressIsADragUntilTheStandbyHasLastedItsDuration) {
    struct Row {
        float delay;  // from the tap's release to the frame of the second press
        Entries expected;
    };
    // Frame 4 is the one that sees the second press. After 0.29 s it sends nothing yet, and the
    // drag is reported in frame 5. After the full duration the end of the standby wins: the tap is
    // reported in frame 4 and the press starts a new touch in frame 5.
    const std::vector<Row> rows{
        {0.29f, {"1 Started 100,100", "2 Touching 100,100", "5 Dragging 100,100 from 100,100"}},
        {TouchScreenHandler::TouchAndDragStandbyDuration_,
         {"1 Started 100,100", "2 Touching 100,100", "4 SingleUp 100,100", "5 Started 100,100"}},
    };
    for (const Row& row : rows) {
        TestContext context;
        Journal journal;
        MakeRecorder(journal, true);
        Down(100, 100);
        // The steps 0.25, 0.125 and 0.125 are exact in binary, so the standby's start carries no
        // rounding error into the comparison at its limit.
        context.Step(1, 0.25f);
        context.Step(1, 0.125f);
        Up(100, 100);
        context.Step(1, 0.125f);  // the standby begins at 0.5 s
        Down(100, 100);
        context.Step(1, row.delay);
        context.Step(1, 0.125f);
        EXPECT_EQ(journal.entries(), row.expected) << "after " << row.delay << " s";
    }
}

// Two fingers from an input timeline, as the simulator would play them; frames of 0.05 s.
struct TouchScenario {
    const char* what;
    const char* timeline;
    Entries expected;
};

TEST(TouchScreenHandlerTest, TwoFingersFromATimelinePinch) {
    // An event at time t is seen in frame t / 0.05, so 0.10 s is frame 2. A finger still counts in
    // the frame in which it lifts: the touchUp at 0.25 s leaves frame 5 a pinch, and only frame 6
    // starts a touch with the finger that remains. That touch ends 60 pixels from its start, so it
    // is no tap. The ids 4 and 9 show that fingers need not be numbered from 0.
    const std::vector<TouchScenario> scenarios{
        {"two fingers landing together pinch at once, without a touch start",
         R"({"t": 0.10, "event": "touchDown", "id": 0, "x": 100, "y": 100}
            {"t": 0.10, "event": "touchDown", "id": 1, "x": 300, "y": 100}
            {"t": 0.15, "event": "touchMove", "id": 1, "x": 350, "y": 100}
            {"t": 0.20, "event": "touchUp", "id": 0, "x": 100, "y": 100}
            {"t": 0.20, "event": "touchUp", "id": 1, "x": 350, "y": 100})",
         {"2 Pinching 100,100 300,100", "3 Pinching 100,100 350,100",
          "4 Pinching 100,100 350,100"}},
        {"a touch becoming a pinch, then the first finger lifting",
         R"({"t": 0.05, "event": "touchDown", "id": 4, "x": 100, "y": 100}
            {"t": 0.15, "event": "touchDown", "id": 9, "x": 300, "y": 200}
            {"t": 0.25, "event": "touchUp", "id": 4, "x": 100, "y": 100}
            {"t": 0.35, "event": "touchMove", "id": 9, "x": 360, "y": 200}
            {"t": 0.40, "event": "touchUp", "id": 9, "x": 360, "y": 200})",
         {"1 Started 100,100", "2 Touching 100,100", "3 Pinching 100,100 300,200",
          "4 Pinching 100,100 300,200", "5 Pinching 100,100 300,200", "6 Started 300,200",
          "7 Touching 360,200", "8 Ended 360,200"}},
    };
    for (const TouchScenario& scenario : scenarios) {
        TestContext context;
        Journal journal;
        MakeRecorder(journal, false);
        auto parsed = engine::InputTimeline::Parse(scenario.timeline);
        ASSERT_TRUE(parsed.timeline) << parsed.error;
        // The input source below keeps a reference to this player, so it has to stay alive for as
        // long as the context is stepped.
        engine::InputTimelinePlayer player(std::move(*parsed.timeline));
        context.runtime().Module<engine::InputModule>().AddSource(
            [&player](double time) { player.ApplyUntil(time); });
        // Ten frames reach 0.5 s, past the last event at 0.40 s, so a stray notification after the
        // gesture would show up too.
        context.Step(10, 0.05f);
        EXPECT_EQ(journal.entries(), scenario.expected) << scenario.what;
    }
}

TEST(TouchScreenHandlerTest, TheTapStandbyWaitsOutStoppedGameTime) {
    TestContext context;
    Journal journal;
    GestureRecorder* recorder = MakeRecorder(journal, true);
    Down(100, 100);
    context.Step(2);
    Up(100, 100);
    context.Step();
    ASSERT_EQ(recorder->CurrentState(), TouchScreenHandler::State::TouchAndDragStandby);
    // With the time scale at 0, frames go on but game time does not, so even 120 of them must not
    // use up the standby. Once time runs again, 0.35 s is longer than the standby lasts.
    engine::Time::SetTimeScale(0.0f);
    context.Step(120);
    EXPECT_EQ(recorder->CurrentState(), TouchScreenHandler::State::TouchAndDragStandby);
    engine::Time::SetTimeScale(1.0f);
    context.Simulate(0.35f);
    EXPECT_EQ(recorder->CurrentState(), TouchScreenHandler::State::Idling);
    // Cutting at the first space removes the frame number, which does not matter here.
    EXPECT_EQ(journal.entries().back().substr(journal.entries().back().find(' ')),
              " SingleUp 100,100");
    EXPECT_EQ(recorder->StartMousePosition(), Vec3(0.0f)) << "idle clears the positions";
}

}  // namespace
