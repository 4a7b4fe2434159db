/*
 * Checks how window events become either game input or window controls, first through the pure
 * Translate function and then through a source attached to a running engine. In a frame, the
 * source pumps its queue until that is empty, feeds the input to the engine and gathers the
 * controls until TakeControls collects them. Between frames PumpBetweenFrames gathers controls
 * alone, and the next frame releases whatever was held. A scripted queue stands in for the window
 * system, so events must be pushed before the Step or pump meant to see them.
 */
#include "engine/input/sdl/SdlEventSource.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputRecorder.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <vector>

namespace {

using engine::KeyCode;
using engine::ScreenMapping;
using engine::SdlEventSource;
using engine::TimedInput;
using engine::Vec2;
using engine::WindowControls;
using engine::WindowEvent;
using Kind = TimedInput::Kind;

// A 1000 x 2000 screen in a square HiDPI window: bars left and right, two pixels per point.
const ScreenMapping kMapping = ScreenMapping::Fit({1000, 2000}, {1000, 1000}, {2000, 2000});

using WKind = engine::WindowEvent::Kind;

// These builders fill in just the fields that matter to an event's kind and leave the others at
// their defaults. Synthesized marks a mouse event made from a touch, or the reverse.
WindowEvent Key(WKind kind, KeyCode key, bool repeat = false) {
    WindowEvent event;
    event.kind = kind;
    event.key = key;
    event.repeat = repeat;
    return event;
}

WindowEvent Mouse(WKind kind, Vec2 position, bool primary = true, bool synthesized = false) {
    WindowEvent event;
    event.kind = kind;
    event.position = position;
    event.primaryButton = primary;
    event.synthesized = synthesized;
    return event;
}

// Finger positions are fractions of the window from 0 to 1, unlike mouse positions, which are
// window points.
WindowEvent Finger(WKind kind, int finger, Vec2 position, bool synthesized = false) {
    WindowEvent event;
    event.kind = kind;
    event.fingerId = finger;
    event.position = position;
    event.synthesized = synthesized;
    return event;
}

WindowEvent OfKind(WKind kind) {
    WindowEvent event;
    event.kind = kind;
    return event;
}

// What a translated event should hold. Fields that a case leaves out keep their defaults and are
// still compared, so a key event must not carry a stray position or finger.
struct Report {
    Kind kind;
    Vec2 position{0.0f};
    int fingerId = 0;
    KeyCode key = KeyCode::None;
};

// Takes a pointer to a member so that a case can name the one flag it expects set; the whole
// struct is then compared, which also proves the other flags clear.
WindowControls Controls(bool WindowControls::*flag) {
    WindowControls controls;
    controls.*flag = true;
    return controls;
}

TEST(SdlEventTranslation, GameInputBecomesDeviceReportsInScreenPixels) {
    struct Case {
        const char* name;
        WindowEvent event;
        std::optional<Report> expected;
    };
    // Under kMapping, mouse point (500, 500) is drawable pixel (1000, 1000), 500 past the left
    // bar, and becomes screen (500, 1000). A point in a bar is clamped to the edge and still
    // reported, so a release there is not lost. Synthesized events give nothing, or one touch
    // would count both as a finger and as a mouse press.
    const Case cases[] = {
        {"arrow down", Key(WKind::KeyDown, KeyCode::LeftArrow),
         Report{Kind::KeyDown, {}, 0, KeyCode::LeftArrow}},
        {"arrow up", Key(WKind::KeyUp, KeyCode::UpArrow),
         Report{Kind::KeyUp, {}, 0, KeyCode::UpArrow}},
        {"space", Key(WKind::KeyDown, KeyCode::Space),
         Report{Kind::KeyDown, {}, 0, KeyCode::Space}},
        {"right alt", Key(WKind::KeyDown, KeyCode::RightAlt),
         Report{Kind::KeyDown, {}, 0, KeyCode::RightAlt}},
        {"return", Key(WKind::KeyUp, KeyCode::Return), Report{Kind::KeyUp, {}, 0, KeyCode::Return}},
        {"letter", Key(WKind::KeyDown, KeyCode::J), Report{Kind::KeyDown, {}, 0, KeyCode::J}},
        // R restarts through the game's own screens, so a recording replays the restart.
        {"R", Key(WKind::KeyDown, KeyCode::R), Report{Kind::KeyDown, {}, 0, KeyCode::R}},
        {"key repeat", Key(WKind::KeyDown, KeyCode::W, true), std::nullopt},
        {"a key the game has no use for", Key(WKind::KeyDown, KeyCode::None), std::nullopt},
        {"left button down", Mouse(WKind::MouseDown, {500, 500}),
         Report{Kind::PointerDown, {500, 1000}}},
        {"left button up in a bar", Mouse(WKind::MouseUp, {100, 0}),
         Report{Kind::PointerUp, {0, 2000}}},
        {"right button", Mouse(WKind::MouseDown, {500, 500}, false), std::nullopt},
        {"motion", Mouse(WKind::MouseMove, {375, 250}), Report{Kind::PointerMove, {250, 1500}}},
        {"button synthesized from a touch", Mouse(WKind::MouseDown, {500, 500}, true, true),
         std::nullopt},
        {"motion synthesized from a touch", Mouse(WKind::MouseMove, {500, 500}, true, true),
         std::nullopt},
        {"finger lands", Finger(WKind::FingerDown, 7, {0.5f, 0.5f}),
         Report{Kind::TouchDown, {500, 1000}, 7}},
        {"finger moves", Finger(WKind::FingerMove, 7, {0.375f, 0.25f}),
         Report{Kind::TouchMove, {250, 1500}, 7}},
        {"finger lifts off the screen's edge", Finger(WKind::FingerUp, 2, {1.0f, 1.0f}),
         Report{Kind::TouchUp, {1000, 0}, 2}},
        {"touch synthesized from the mouse", Finger(WKind::FingerDown, 0, {0.5f, 0.5f}, true),
         std::nullopt},
    };
    for (const Case& c : cases) {
        const SdlEventSource::Translation translation =
            SdlEventSource::Translate(c.event, kMapping);
        // Game input must not trigger a window control as well, and neither must an ignored event.
        EXPECT_EQ(translation.controls, WindowControls{}) << c.name;
        // ASSERT ends the test here on a mismatch, because the lines below dereference both
        // optionals.
        ASSERT_EQ(translation.input.has_value(), c.expected.has_value()) << c.name;
        if (!c.expected) {
            continue;
        }
        const TimedInput& input = *translation.input;
        EXPECT_EQ(input.kind, c.expected->kind) << c.name;
        EXPECT_FLOAT_EQ(input.position.x, c.expected->position.x) << c.name;
        EXPECT_FLOAT_EQ(input.position.y, c.expected->position.y) << c.name;
        EXPECT_EQ(input.fingerId, c.expected->fingerId) << c.name;
        EXPECT_EQ(input.key, c.expected->key) << c.name;
    }
}

TEST(SdlEventTranslation, WindowControlsAreNoGameInput) {
    struct Case {
        const char* name;
        WindowEvent event;
        WindowControls expected;
    };
    // Only a fresh key press acts as a control. If a release or a repeat did too, one tap on
    // Escape would toggle the pause twice, and holding it would flicker.
    const Case cases[] = {
        {"escape", Key(WKind::KeyDown, KeyCode::Escape), Controls(&WindowControls::togglePause)},
        {"F11", Key(WKind::KeyDown, KeyCode::F11), Controls(&WindowControls::toggleFullscreen)},
        {"Q", Key(WKind::KeyDown, KeyCode::Q), Controls(&WindowControls::quit)},
        {"F3", Key(WKind::KeyDown, KeyCode::F3), Controls(&WindowControls::toggleDebugOverlay)},
        {"closing the window", OfKind(WKind::Closed), Controls(&WindowControls::quit)},
        {"quit request", OfKind(WKind::Quit), Controls(&WindowControls::quit)},
        {"focus lost", OfKind(WKind::FocusLost), Controls(&WindowControls::focusLost)},
        {"focus gained", OfKind(WKind::FocusGained), Controls(&WindowControls::focusGained)},
        {"resize", OfKind(WKind::Resized), Controls(&WindowControls::resized)},
        {"escape released", Key(WKind::KeyUp, KeyCode::Escape), WindowControls{}},
        {"escape repeating", Key(WKind::KeyDown, KeyCode::Escape, true), WindowControls{}},
        {"nothing the game looks at", OfKind(WKind::None), WindowControls{}},
    };
    for (const Case& c : cases) {
        const SdlEventSource::Translation translation =
            SdlEventSource::Translate(c.event, kMapping);
        EXPECT_EQ(translation.controls, c.expected) << c.name;
        EXPECT_FALSE(translation.input) << c.name;
    }
}

TEST(WindowControls, TogglesAskedForTwiceCancelOut) {
    WindowControls gathered;
    gathered |= Controls(&WindowControls::togglePause);
    gathered |= Controls(&WindowControls::quit);
    gathered |= Controls(&WindowControls::togglePause);
    gathered |= Controls(&WindowControls::quit);
    // Toggles combine by exclusive or, so two presses before the controls are taken leave the
    // pause as it was. Quit combines by plain or, so asking twice still quits.
    EXPECT_EQ(gathered, Controls(&WindowControls::quit));
}

// Pumps a queue of the test's own in place of SDL's.
class SdlEventSourceTest : public ::testing::Test {
protected:
    // Attaching makes the runtime's frames pump the source, so the tests below just step the
    // context.
    void SetUp() override { source_.AttachTo(context_.runtime()); }

    void Push(const WindowEvent& event) { queue_.push_back(event); }

    // Order matters: members are destroyed in reverse, so the source goes first, while the runtime
    // it is attached to and the queue its callback reads still exist.
    testing_support::TestContext context_;
    std::deque<WindowEvent> queue_;
    SdlEventSource source_{[] { return kMapping; },
                           [this]() -> std::optional<WindowEvent> {
                               if (queue_.empty()) {
                                   // An empty optional tells the source that the queue is drained
                                   // and ends the pump.
                                   return std::nullopt;
                               }
                               const WindowEvent next = queue_.front();
                               queue_.pop_front();
                               return next;
                           }};
};

TEST_F(SdlEventSourceTest, EventsArriveAtTheFrameStartAndAreRecordedWithThatFramesTime) {
    // Created before the first Step so that it sees all the frames of the test.
    engine::InputRecorder recorder(context_.runtime());
    // Moves the clock on first, so that the recorded times are compared with a later frame's time
    // and not with the very start.
    context_.Step();
    Push(Key(WKind::KeyDown, KeyCode::Space));
    Push(Mouse(WKind::MouseDown, {500, 500}));
    Push(Key(WKind::KeyDown, KeyCode::Escape));
    context_.Step();

    EXPECT_TRUE(engine::Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(engine::Input::GetMouseButtonDown(0));
    EXPECT_EQ(engine::Input::mousePosition(), engine::Vec3(500, 1000, 0));
    EXPECT_FALSE(engine::Input::GetKey(KeyCode::Escape)) << "a window control, not a key";
    EXPECT_EQ(source_.TakeControls(), Controls(&WindowControls::togglePause));
    EXPECT_EQ(source_.TakeControls(), WindowControls{}) << "taken once";

    std::vector<Kind> kinds;
    for (const TimedInput& event : recorder.timeline().events()) {
        // Frame entries are the recorder's own record of frame lengths and not input, so they are
        // left out.
        if (event.kind != Kind::Frame) {
            kinds.push_back(event.kind);
            EXPECT_DOUBLE_EQ(event.time, engine::Time::timeAsDouble());
        }
    }
    // The one mouse press is recorded as a move followed by a down, so that a replay has the
    // pointer in place before the button goes down. Escape leaves no entry.
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::KeyDown, Kind::PointerMove, Kind::PointerDown}));
}

TEST_F(SdlEventSourceTest, BetweenFramesOnlyControlsCountAndTheNextFrameReleasesEverything) {
    // Both are held in a real frame first, so there is something for the later Step to release.
    Push(Key(WKind::KeyDown, KeyCode::UpArrow));
    Push(Mouse(WKind::MouseDown, {500, 500}));
    context_.Step();
    ASSERT_TRUE(engine::Input::GetKey(KeyCode::UpArrow));

    Push(Key(WKind::KeyDown, KeyCode::Space));
    Push(Mouse(WKind::MouseMove, {375, 250}));
    Push(OfKind(WKind::FocusLost));
    // Reads the queue without running a frame: the Space press is dropped, the move just updates
    // the last seen pointer position, and the focus loss is gathered.
    source_.PumpBetweenFrames();
    EXPECT_EQ(source_.TakeControls(), Controls(&WindowControls::focusLost));
    // A tap on the paused window is seen as such, and goes no further.
    for (const WindowEvent& press :
         {Mouse(WKind::MouseDown, {375, 250}), Finger(WKind::FingerDown, 3, {0.375f, 0.25f})}) {
        Push(press);
        source_.PumpBetweenFrames();
        // Taking the controls in each round clears them, so the second press is proved to set the
        // flag by itself.
        EXPECT_EQ(source_.TakeControls(), Controls(&WindowControls::pressedBetweenFrames));
    }
    Push(Mouse(WKind::MouseUp, {375, 250}));
    source_.PumpBetweenFrames();
    // Lifting the button is no press, so nothing is reported; a caller waiting for a tap reacts
    // once, on the way down.
    EXPECT_EQ(source_.TakeControls(), WindowControls{});
    EXPECT_TRUE(engine::Input::GetKey(KeyCode::UpArrow)) << "no frame has sampled anything yet";

    // The first frame after the pause sends the releases, so game code gets an ordinary key-up and
    // button-up for what was held before it.
    context_.Step();
    EXPECT_TRUE(engine::Input::GetKeyUp(KeyCode::UpArrow));
    EXPECT_TRUE(engine::Input::GetMouseButtonUp(0));
    EXPECT_FALSE(engine::Input::GetKey(KeyCode::Space)) << "pressed while no frames ran";
    EXPECT_EQ(engine::Input::mousePosition(), engine::Vec3(250, 1500, 0))
        << "the pointer is where it was last seen";
}

TEST_F(SdlEventSourceTest, LosingFocusDuringAFrameReleasesTheDevicesAtOnce) {
    Push(Key(WKind::KeyDown, KeyCode::D));
    context_.Step();
    ASSERT_TRUE(engine::Input::GetKey(KeyCode::D));
    Push(OfKind(WKind::FocusLost));
    // The focus loss is pumped within this Step, and the key-up shows in the same frame instead of
    // waiting for another one. The control is still gathered for the caller.
    context_.Step();
    EXPECT_TRUE(engine::Input::GetKeyUp(KeyCode::D));
    EXPECT_EQ(source_.TakeControls(), Controls(&WindowControls::focusLost));
}

}  // namespace
