/*
 * Feeds made-up mouse and touch input to the UI event system and checks which elements it hits and
 * which presses and clicks it reports. Input goes to the static input device, and a step of the
 * context then runs the frame in which the system sees it. The fixture's two listeners write what
 * was reported into one list of strings, so a test compares names and order at once. Hit tests and
 * raycasts take a point directly and need no step.
 */
#include "engine/ui/UiEventSystem.h"

#include "engine/input/Input.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::InputDevice;
using engine::UiElement;
using engine::UiEventSystem;
using engine::Vec2;
using Id = UiEventSystem::ElementId;

class UiEventSystemTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so the context exists before Find() runs
    // here. Its result is dereferenced unchecked, which is why `context` has to stay above `ui`.
    UiEventSystemTest() : ui(*UiEventSystem::Find()) {
        // The id is turned into a name while the event is dispatched, and Get() returns null for a
        // removed element. This listener therefore has to run before one that removes the pressed
        // element.
        ui.onPressed().AddListener(engine::Listener<Id>::FromFunction(
            [this](Id id) { events.push_back("pressed " + ui.Get(id)->name); }));
        ui.onClicked().AddListener(engine::Listener<Id>::FromFunction(
            [this](Id id) { events.push_back("clicked " + ui.Get(id)->name); }));
    }

    Id Add(const char* name, engine::Rect rect) { return ui.Add(UiElement{rect, name, "", true}); }

    // Moves before it presses, and steps once, so that the press lands at `at` within a single
    // frame.
    void Press(Vec2 at) {
        InputDevice::MoveMouse(at);
        InputDevice::PressMouseButton(0);
        context.Step();
    }
    void MoveTo(Vec2 at) {
        InputDevice::MoveMouse(at);
        context.Step();
    }
    void Release(Vec2 at) {
        InputDevice::MoveMouse(at);
        InputDevice::ReleaseMouseButton(0);
        context.Step();
    }

    testing_support::TestContext context;
    UiEventSystem& ui;
    std::vector<std::string> events;
};

TEST_F(UiEventSystemTest, HitTestsIncludeTheLowerEdgesAndExcludeTheUpperOnes) {
    const Id button = Add("Button", {100, 200, 50, 40});
    struct Case {
        Vec2 point;
        bool inside;
    };
    // The rectangle is x, y, width, height: it spans x from 100 to 150 and y from 200 to 240. So
    // (149.9, 239.9) is inside, while x = 150 or y = 240 is already outside.
    const Case cases[] = {
        {{100, 200}, true},  {{149.9f, 239.9f}, true}, {{125, 220}, true},     {{150, 220}, false},
        {{125, 240}, false}, {{99.9f, 220}, false},    {{125, 199.9f}, false}, {{150, 240}, false},
    };
    for (const Case& c : cases) {
        // HitTest returns an optional; an empty one compares unequal to any id, so a miss needs no
        // case of its own.
        EXPECT_EQ(ui.HitTest(c.point) == button, c.inside) << c.point.x << ", " << c.point.y;
        EXPECT_EQ(ui.IsPointOverElement(c.point), c.inside) << c.point.x << ", " << c.point.y;
    }
    // Two buttons side by side share no pixel.
    const Id right = Add("Right", {150, 200, 50, 40});
    EXPECT_EQ(ui.HitTest({150, 220}), right);
    EXPECT_EQ(ui.HitTest({149.9f, 220}), button);
}

TEST_F(UiEventSystemTest, LaterElementsLieOverEarlierOnesAndOnlyInteractableOnesAreHit) {
    const Id back = Add("Back", {0, 0, 1080, 1920});
    const Id panel = Add("Panel", {100, 100, 400, 400});
    const Id button = Add("Button", {200, 200, 100, 50});
    std::vector<Id> hits;
    // The hits come topmost first, and the call replaces what `hits` held: the vector is reused
    // below without being cleared.
    ui.RaycastAll({250, 220}, hits);
    EXPECT_EQ(hits, (std::vector<Id>{button, panel, back}));
    ui.RaycastAll({150, 150}, hits);
    EXPECT_EQ(hits, (std::vector<Id>{panel, back}));

    // An element that is not interactable lets the ray through to those below it; it does not
    // block them.
    ui.Get(panel)->interactable = false;
    ui.RaycastAll({250, 220}, hits);
    EXPECT_EQ(hits, (std::vector<Id>{button, back}));
    ui.Remove(button);
    EXPECT_EQ(ui.Get(button), nullptr);
    EXPECT_EQ(ui.HitTest({250, 220}), back);
    ui.Remove(back);
    ui.Remove(back);  // twice: ignored
    EXPECT_FALSE(ui.HitTest({250, 220}).has_value());
    ui.RaycastAll({250, 220}, hits);
    EXPECT_TRUE(hits.empty());
}

TEST_F(UiEventSystemTest, PointerAndTouchesAskWhetherTheyAreOverAnElement) {
    Add("Button", {100, 100, 100, 100});
    InputDevice::MoveMouse({50, 50});
    // The mouse lies outside the button and finger 7 inside, so the pointer can be over it only by
    // following that finger.
    InputDevice::TouchDown(7, {150, 150});
    InputDevice::TouchDown(9, {50, 50});
    context.Step();
    // The pointer follows the first finger while one is down.
    EXPECT_TRUE(ui.IsPointerOverElement());
    EXPECT_TRUE(ui.IsTouchOverElement(7));
    EXPECT_FALSE(ui.IsTouchOverElement(9));
    EXPECT_FALSE(ui.IsTouchOverElement(3)) << "a finger that is not down";

    InputDevice::TouchUp(7, {150, 150});
    InputDevice::TouchUp(9, {50, 50});
    context.Step();
    EXPECT_FALSE(ui.IsTouchOverElement(7)) << "lifted in this frame";
    InputDevice::MoveMouse({250, 150});
    context.Step();
    EXPECT_FALSE(ui.IsPointerOverElement());
}

TEST_F(UiEventSystemTest, AClickIsAPressAndReleaseOnOneElementWithinTheDragThreshold) {
    Add("A", {0, 0, 100, 100});
    Add("B", {200, 0, 100, 100});
    ui.SetPixelDragThreshold(10);

    Press({50, 50});
    EXPECT_EQ(events, (std::vector<std::string>{"pressed A"}));
    EXPECT_EQ(ui.pressedElement(), ui.HitTest({50, 50}));
    // The move is 6 across and 8 up, sqrt(36 + 64) = 10, which equals the threshold: a drag needs
    // more than that.
    MoveTo({56, 58});  // exactly 10 pixels away: still a tap
    EXPECT_FALSE(ui.isDragging());
    Release({56, 58});
    EXPECT_EQ(events, (std::vector<std::string>{"pressed A", "clicked A"}));
    EXPECT_FALSE(ui.pressedElement());

    events.clear();
    Press({50, 50});
    MoveTo({61, 50});  // 11 pixels: a drag, even once it comes back
    EXPECT_TRUE(ui.isDragging());
    MoveTo({50, 50});
    Release({50, 50});
    EXPECT_EQ(events, (std::vector<std::string>{"pressed A"}));
    EXPECT_FALSE(ui.isDragging());

    events.clear();
    // With so high a threshold the 200 pixels to B are no drag, so the missing click is due to the
    // change of element alone.
    ui.SetPixelDragThreshold(1000);
    Press({50, 50});
    Release({250, 50});  // released over another element
    Press({150, 50});    // pressed over none
    Release({50, 50});
    EXPECT_EQ(events, (std::vector<std::string>{"pressed A"}));

    events.clear();
    // Both edges are queued before the one step, and must still come out as a press followed by a
    // click.
    InputDevice::MoveMouse({250, 50});
    InputDevice::PressMouseButton(0);
    InputDevice::ReleaseMouseButton(0);
    context.Step();
    EXPECT_EQ(events, (std::vector<std::string>{"pressed B", "clicked B"}))
        << "a press and release between two frames";

    // A negative threshold is stored as 0.
    ui.SetPixelDragThreshold(-4);
    EXPECT_EQ(ui.pixelDragThreshold(), 0);
}

TEST_F(UiEventSystemTest, AListenerMayReplaceTheElementsWhileAPressIsDispatched) {
    const Id prompt = Add("Prompt", {0, 0, 1080, 1920});
    Id next = 0;
    // Captures locals by reference, which holds as long as no press is dispatched after the test
    // body ends. It stays registered for the second press, where the id differs from `prompt` and
    // nothing is replaced.
    ui.onPressed().AddListener(engine::Listener<Id>::FromFunction([&](Id id) {
        if (id == prompt) {
            ui.Remove(prompt);
            next = Add("Next", {0, 0, 1080, 1920});
        }
    }));
    Press({500, 500});
    Release({500, 500});
    EXPECT_EQ(events, (std::vector<std::string>{"pressed Prompt"}))
        << "the press belonged to the prompt, which is gone: no click on what replaced it";
    // Still 0 if the listener never ran, in which case the second half would prove nothing.
    ASSERT_NE(next, 0);
    events.clear();
    Press({500, 500});
    Release({500, 500});
    EXPECT_EQ(events, (std::vector<std::string>{"pressed Next", "clicked Next"}));
}

}  // namespace
