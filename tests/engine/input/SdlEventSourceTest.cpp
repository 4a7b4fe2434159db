#include "engine/input/SdlEventSource.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputRecorder.h"
#include "support/TestContext.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using engine::KeyCode;
using engine::ScreenMapping;
using engine::SdlEventSource;
using engine::TimedInput;
using engine::Vec2;
using engine::WindowControls;
using Kind = TimedInput::Kind;

// A 1000 x 2000 screen in a square HiDPI window: bars left and right, two pixels per point.
const ScreenMapping kMapping = ScreenMapping::Fit({1000, 2000}, {1000, 1000}, {2000, 2000});

SDL_Event Key(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = key;
    event.key.repeat = repeat;
    return event;
}

SDL_Event MouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    event.button.which = which;
    return event;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.which = which;
    return event;
}

SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = 1) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = touch;
    event.tfinger.fingerId = finger;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

SDL_Event Window(SDL_WindowEventID id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = id;
    return event;
}

SDL_Event OfType(Uint32 type) {
    SDL_Event event{};
    event.type = type;
    return event;
}

struct Report {
    Kind kind;
    Vec2 position{0.0f};
    int fingerId = 0;
    KeyCode key = KeyCode::None;
};

WindowControls Controls(bool WindowControls::*flag) {
    WindowControls controls;
    controls.*flag = true;
    return controls;
}

TEST(SdlEventTranslation, GameInputBecomesDeviceReportsInScreenPixels) {
    struct Case {
        const char* name;
        SDL_Event event;
        std::optional<Report> expected;
    };
    const Case cases[] = {
        {"arrow down", Key(SDL_KEYDOWN, SDLK_LEFT),
         Report{Kind::KeyDown, {}, 0, KeyCode::LeftArrow}},
        {"arrow up", Key(SDL_KEYUP, SDLK_UP), Report{Kind::KeyUp, {}, 0, KeyCode::UpArrow}},
        {"space", Key(SDL_KEYDOWN, SDLK_SPACE), Report{Kind::KeyDown, {}, 0, KeyCode::Space}},
        {"right alt", Key(SDL_KEYDOWN, SDLK_RALT), Report{Kind::KeyDown, {}, 0, KeyCode::RightAlt}},
        {"return", Key(SDL_KEYUP, SDLK_RETURN), Report{Kind::KeyUp, {}, 0, KeyCode::Return}},
        {"letter", Key(SDL_KEYDOWN, SDLK_j), Report{Kind::KeyDown, {}, 0, KeyCode::J}},
        {"key repeat", Key(SDL_KEYDOWN, SDLK_w, 1), std::nullopt},
        {"a key the game has no use for", Key(SDL_KEYDOWN, SDLK_z), std::nullopt},
        {"left button down", MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 500, 500),
         Report{Kind::PointerDown, {500, 1000}}},
        {"left button up in a bar", MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 100, 0),
         Report{Kind::PointerUp, {0, 2000}}},
        {"right button", MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 500, 500),
         std::nullopt},
        {"motion", MouseMotion(375, 250), Report{Kind::PointerMove, {250, 1500}}},
        {"button synthesized from a touch",
         MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 500, 500, SDL_TOUCH_MOUSEID),
         std::nullopt},
        {"motion synthesized from a touch", MouseMotion(500, 500, SDL_TOUCH_MOUSEID), std::nullopt},
        {"finger lands", Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f),
         Report{Kind::TouchDown, {500, 1000}, 7}},
        {"finger moves", Finger(SDL_FINGERMOTION, 7, 0.375f, 0.25f),
         Report{Kind::TouchMove, {250, 1500}, 7}},
        {"finger lifts off the screen's edge", Finger(SDL_FINGERUP, 2, 1.0f, 1.0f),
         Report{Kind::TouchUp, {1000, 0}, 2}},
        {"touch synthesized from the mouse",
         Finger(SDL_FINGERDOWN, 0, 0.5f, 0.5f, SDL_MOUSE_TOUCHID), std::nullopt},
    };
    for (const Case& c : cases) {
        const SdlEventSource::Translation translation =
            SdlEventSource::Translate(c.event, kMapping);
        EXPECT_EQ(translation.controls, WindowControls{}) << c.name;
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
        SDL_Event event;
        WindowControls expected;
    };
    const Case cases[] = {
        {"escape", Key(SDL_KEYDOWN, SDLK_ESCAPE), Controls(&WindowControls::togglePause)},
        {"F11", Key(SDL_KEYDOWN, SDLK_F11), Controls(&WindowControls::toggleFullscreen)},
        {"R", Key(SDL_KEYDOWN, SDLK_r), Controls(&WindowControls::restart)},
        {"Q", Key(SDL_KEYDOWN, SDLK_q), Controls(&WindowControls::quit)},
        {"F3", Key(SDL_KEYDOWN, SDLK_F3), Controls(&WindowControls::toggleDebugOverlay)},
        {"closing the window", Window(SDL_WINDOWEVENT_CLOSE), Controls(&WindowControls::quit)},
        {"quit request", OfType(SDL_QUIT), Controls(&WindowControls::quit)},
        {"focus lost", Window(SDL_WINDOWEVENT_FOCUS_LOST), Controls(&WindowControls::focusLost)},
        {"app sent to the background", OfType(SDL_APP_WILLENTERBACKGROUND),
         Controls(&WindowControls::focusLost)},
        {"resize", Window(SDL_WINDOWEVENT_SIZE_CHANGED), Controls(&WindowControls::resized)},
        {"escape released", Key(SDL_KEYUP, SDLK_ESCAPE), WindowControls{}},
        {"escape repeating", Key(SDL_KEYDOWN, SDLK_ESCAPE, 1), WindowControls{}},
        {"focus gained", Window(SDL_WINDOWEVENT_FOCUS_GAINED), WindowControls{}},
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
    EXPECT_EQ(gathered, Controls(&WindowControls::quit));
}

// Pumps real SDL event queues (no window: events pushed by the test).
class SdlEventSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        source_.AttachTo(context_.runtime());
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    testing_support::TestContext context_;
    SdlEventSource source_{[] { return kMapping; }};
};

TEST_F(SdlEventSourceTest, EventsArriveAtTheFrameStartAndAreRecordedWithThatFramesTime) {
    engine::InputRecorder recorder(context_.runtime());
    context_.Step();
    Push(Key(SDL_KEYDOWN, SDLK_SPACE));
    Push(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 500, 500));
    Push(Key(SDL_KEYDOWN, SDLK_ESCAPE));
    context_.Step();

    EXPECT_TRUE(engine::Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(engine::Input::GetMouseButtonDown(0));
    EXPECT_EQ(engine::Input::mousePosition(), engine::Vec3(500, 1000, 0));
    EXPECT_FALSE(engine::Input::GetKey(KeyCode::Escape)) << "a window control, not a key";
    EXPECT_EQ(source_.TakeControls(), Controls(&WindowControls::togglePause));
    EXPECT_EQ(source_.TakeControls(), WindowControls{}) << "taken once";

    std::vector<Kind> kinds;
    for (const TimedInput& event : recorder.timeline().events()) {
        if (event.kind != Kind::Frame) {
            kinds.push_back(event.kind);
            EXPECT_DOUBLE_EQ(event.time, engine::Time::timeAsDouble());
        }
    }
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::KeyDown, Kind::PointerMove, Kind::PointerDown}));
}

TEST_F(SdlEventSourceTest, BetweenFramesOnlyControlsCountAndTheNextFrameReleasesEverything) {
    Push(Key(SDL_KEYDOWN, SDLK_UP));
    Push(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 500, 500));
    context_.Step();
    ASSERT_TRUE(engine::Input::GetKey(KeyCode::UpArrow));

    Push(Key(SDL_KEYDOWN, SDLK_SPACE));
    Push(MouseMotion(375, 250));
    Push(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    source_.PumpBetweenFrames();
    EXPECT_EQ(source_.TakeControls(), Controls(&WindowControls::focusLost));
    EXPECT_TRUE(engine::Input::GetKey(KeyCode::UpArrow)) << "no frame has sampled anything yet";

    context_.Step();
    EXPECT_TRUE(engine::Input::GetKeyUp(KeyCode::UpArrow));
    EXPECT_TRUE(engine::Input::GetMouseButtonUp(0));
    EXPECT_FALSE(engine::Input::GetKey(KeyCode::Space)) << "pressed while no frames ran";
    EXPECT_EQ(engine::Input::mousePosition(), engine::Vec3(250, 1500, 0))
        << "the pointer is where it was last seen";
}

TEST_F(SdlEventSourceTest, LosingFocusDuringAFrameReleasesTheDevicesAtOnce) {
    Push(Key(SDL_KEYDOWN, SDLK_d));
    context_.Step();
    ASSERT_TRUE(engine::Input::GetKey(KeyCode::D));
    Push(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    context_.Step();
    EXPECT_TRUE(engine::Input::GetKeyUp(KeyCode::D));
    EXPECT_EQ(source_.TakeControls(), Controls(&WindowControls::focusLost));
}

}  // namespace
