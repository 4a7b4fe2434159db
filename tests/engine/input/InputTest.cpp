/*
 * Drives the static Input queries by reporting raw events to InputDevice and then stepping a test
 * runtime. Reports gather between frames, and a Step turns them into the state that the queries
 * show until the next Step. The order is therefore report, Step, check. The tests cover edges that
 * last one frame, presses shorter than a frame, touches that also move the mouse pointer, and
 * state that must not outlive its runtime.
 */
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

using engine::Input;
using engine::InputDevice;
using engine::KeyCode;
using engine::TouchPhase;
using testing_support::TestContext;

namespace {

// Records what Space looks like from every physics step and frame update.
class SpaceWatcher : public engine::Component {
public:
    std::vector<bool> downInSteps;
    std::vector<bool> heldInFrames;
    void FixedUpdate() override { downInSteps.push_back(Input::GetKeyDown(KeyCode::Space)); }
    void Update() override { heldInFrames.push_back(Input::GetKey(KeyCode::Space)); }
};

TEST(InputTest, APressIsDownInEveryPhysicsStepOfItsFrameThenHeldThenUpOnce) {
    TestContext context;
    auto* watcher = engine::GameObject::Create("watcher")->AddComponent<SpaceWatcher>();
    // A frame without input first, which gives heldInFrames its leading false; no physics step
    // falls in it, as downInSteps later holds just two entries.
    context.Step();
    InputDevice::PressKey(KeyCode::Space);
    context.Step(1, 0.03f);  // two physics steps in this frame
    // Both physics steps see the press, so game code reading GetKeyDown in FixedUpdate may act on
    // one press twice.
    EXPECT_EQ(watcher->downInSteps, (std::vector<bool>{true, true}));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));

    context.Step();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    InputDevice::ReleaseKey(KeyCode::Space);
    context.Step();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    context.Step();
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));
    // One entry for each of the five Steps: before the press, pressed, held, released, and idle.
    EXPECT_EQ(watcher->heldInFrames, (std::vector<bool>{false, true, true, false, false}));
}

TEST(InputTest, APressAndReleaseBetweenTwoFramesIsStillSeen) {
    TestContext context;
    // No Step lies between the two reports, so both edges fall into one frame while the key itself
    // ends up not held.
    InputDevice::PressKey(KeyCode::LeftArrow);
    InputDevice::ReleaseKey(KeyCode::LeftArrow);
    context.Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::LeftArrow));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::LeftArrow));
    EXPECT_FALSE(Input::GetKey(KeyCode::LeftArrow));
}

TEST(InputTest, TouchPhasesAndThePrimaryPointerFollowingTheFirstFinger) {
    TestContext context;
    // The id 7 belongs to the device; GetTouch takes an index into the current touches instead, so
    // this finger is read as touch 0.
    InputDevice::TouchDown(7, {100, 200});
    context.Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), engine::Vec3(100, 200, 0));

    context.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    InputDevice::TouchMove(7, {130, 200});
    InputDevice::TouchDown(8, {500, 500});
    context.Step();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // The delta is the movement since the previous frame: 130 - 100 = 30 in x.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, engine::Vec2(30, 0));
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetMouseButton(0));
    // The second finger at 500 leaves the pointer alone while the first is still down.
    EXPECT_EQ(Input::mousePosition().x, 130.0f);

    InputDevice::TouchUp(7, {130, 200});
    InputDevice::TouchUp(8, {500, 500});
    context.Step();
    // A lifted finger stays listed for one frame so that its Ended phase can be read; the
    // following Step drops it.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    context.Step();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0) << "out of range gives a default touch";
}

TEST(InputTest, ATapBetweenTwoFramesBeginsInOneAndEndsInTheNext) {
    TestContext context;
    InputDevice::TouchDown(1, {10, 10});
    // A touch has a single phase per frame, so the lift has to wait for the next Step. A key
    // differs: its down and up can share a frame.
    InputDevice::TouchUp(1, {12, 10});
    context.Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    context.Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    context.Step();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST(InputTest, ANewRuntimeStartsWithNothingHeld) {
    {
        // The inner scope destroys this runtime with the key and button still pressed, before the
        // next one is created.
        TestContext context;
        InputDevice::PressKey(KeyCode::UpArrow);
        InputDevice::PressMouseButton(0);
        context.Step();
        EXPECT_TRUE(Input::GetKey(KeyCode::UpArrow));
    }
    TestContext context;
    context.Step();
    EXPECT_FALSE(Input::GetKey(KeyCode::UpArrow));
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST(InputTest, KeyNamesRoundTrip) {
    // Starts at 1 to leave out the enumerator with value 0, and stops before Count. Two keys
    // sharing a name would fail here, as the name could lead back to just one of them.
    for (int i = 1; i < static_cast<int>(KeyCode::Count); ++i) {
        auto key = static_cast<KeyCode>(i);
        EXPECT_EQ(engine::KeyFromName(engine::KeyName(key)), key);
    }
    EXPECT_EQ(engine::KeyFromName("up"), std::nullopt) << "names are exact";
    EXPECT_EQ(engine::KeyFromName("Escape"), KeyCode::Escape);
}

}  // namespace
