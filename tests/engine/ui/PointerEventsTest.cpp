/*
 * Moves a simulated mouse or finger over two boxes and checks which pointer hooks their components
 * receive in each frame. Input is queued first, then one frame is stepped and the journal of that
 * frame is compared, order included. Enter and exit follow the object under the pointer, whereas
 * drag and release go to the object on which the press began. Further tests cover what keeps an
 * object from being hit and what happens when it is destroyed by its own press.
 */
#include "engine/ui/PointerEvents.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "support/Recorder.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using engine::Camera;
using engine::GameObject;
using engine::InputDevice;
using engine::Vec2;
using engine::Vec3;
using testing_support::Journal;
using testing_support::TestContext;

namespace {

// Writes "<label>.<Hook>" for every pointer hook; may run an action on a press.
class PointerRecorder : public engine::Component {
public:
    // The journal is only pointed to, so it must outlive the component.
    PointerRecorder(Journal* journal, std::string label)
        : journal_(journal), label_(std::move(label)) {}
    std::function<void(PointerRecorder&)> onDown;

    void OnMouseDown() override {
        // Written before the action runs, so the press is on record even when the action destroys
        // the object.
        Note("Down");
        if (onDown) {
            onDown(*this);
        }
    }
    void OnMouseDrag() override { Note("Drag"); }
    void OnMouseUp() override { Note("Up"); }
    void OnMouseEnter() override { Note("Enter"); }
    void OnMouseExit() override { Note("Exit"); }

private:
    void Note(const char* hook) { journal_->Add(label_ + "." + hook); }
    Journal* journal_;
    std::string label_;
};

// A 200 × 200 screen, a main camera at the origin looking along +z, and boxes 10 units ahead:
// A on the left, B on the right, each with a recorder.
class PointerWorld {
public:
    PointerWorld() {
        engine::Screen::SetResolution(200, 200);
        GameObject* cameraObject = GameObject::Create("Camera");
        cameraObject->SetTag(Camera::kMainCameraTag);
        camera_ = cameraObject->AddComponent<Camera>();
        a_ = Box("A", {-2, 0, 10});
        b_ = Box("B", {2, 0, 10});
        context_.runtime().Module<engine::PointerEvents>();
        // Without this frame the recorders would not have started, and a receiver that has not
        // started gets no hooks.
        context_.Step();  // the recorders start
    }
    // The resolution is global and would carry over into later tests. For the same reason two
    // worlds should not overlap: the end of one resets the screen for the other.
    ~PointerWorld() { engine::Screen::Reset(); }

    GameObject* Box(const char* name, const Vec3& position) {
        GameObject* box = GameObject::Create(name);
        box->transform()->SetPosition(position);
        box->AddComponent<engine::BoxCollider>();
        box->AddComponent<PointerRecorder>(&journal_, name);
        return box;
    }
    Vec2 On(const GameObject* object) const {
        // The conversion to Vec2 drops the depth and keeps the pixel position.
        return Vec2(camera_->WorldToScreenPoint(object->transform()->position()));
    }
    // Steps one frame and gives what the hooks wrote in it.
    std::vector<std::string> Frame() {
        // Cleared before the step, so the result holds this frame's hooks alone.
        journal_.Clear();
        context_.Step();
        return journal_.entries();
    }

    TestContext context_;
    // The recorders hold its address, so a PointerWorld must stay where it was built.
    Journal journal_;
    Camera* camera_ = nullptr;
    GameObject* a_ = nullptr;
    GameObject* b_ = nullptr;
};

// The world is a separate base so that the table of cases below can build a new one for each case
// without a fixture.
class PointerEventsTest : public ::testing::Test, public PointerWorld {};

using Entries = std::vector<std::string>;

TEST_F(PointerEventsTest, HooksFollowThePointerOverTheCollidersFrameByFrame) {
    // The boxes lie at height 0, on the middle row (y = 100), left and right of the centre. This
    // point is in the middle column and far from that row, so it misses both.
    const Vec2 empty(100, 190);
    struct Row {
        const char* what;
        std::function<void()> input;
        Entries expected;
    };
    // The rows form one story: each starts with the button and pointer as the row before left
    // them, so they cannot be reordered or run alone. A press beside the boxes belongs to no
    // object, which is why moving onto A with the button held gives an enter but no drag, and the
    // release gives no up.
    const std::vector<Row> rows{
        {"over A", [&] { InputDevice::MoveMouse(On(a_)); }, {"A.Enter"}},
        {"press on A", [] { InputDevice::PressMouseButton(0); }, {"A.Down"}},
        {"held still", [] {}, {"A.Drag"}},
        {"dragged onto B",
         [&] { InputDevice::MoveMouse(On(b_)); },
         {"A.Exit", "B.Enter", "A.Drag"}},
        {"released over B", [] { InputDevice::ReleaseMouseButton(0); }, {"A.Up"}},
        {"to nothing", [&] { InputDevice::MoveMouse(empty); }, {"B.Exit"}},
        {"pressed beside them", [] { InputDevice::PressMouseButton(0); }, {}},
        {"held onto A", [&] { InputDevice::MoveMouse(On(a_)); }, {"A.Enter"}},
        {"released on A", [] { InputDevice::ReleaseMouseButton(0); }, {}},
        {"tapped between two frames",
         [] {
             // Both changes arrive before the next frame, where the button is up again. Looking
             // only at its current state would miss the tap.
             InputDevice::PressMouseButton(0);
             InputDevice::ReleaseMouseButton(0);
         },
         {"A.Down", "A.Up"}},
        {"pressed on A", [] { InputDevice::PressMouseButton(0); }, {"A.Down"}},
        {"released and pressed on B between two frames",
         [&] {
             // A gets its release although the pointer has reached B by the time the frame runs.
             // Exit and enter come first, then the old press ends before the new one begins.
             InputDevice::ReleaseMouseButton(0);
             InputDevice::MoveMouse(On(b_));
             InputDevice::PressMouseButton(0);
         },
         {"A.Exit", "B.Enter", "A.Up", "B.Down"}},
        {"off the screen while held",
         [] {
             // 250 lies beyond the 200 pixel width. B is no longer under the pointer but still
             // owns the press, so it goes on receiving drags and, in the next row, the release.
             InputDevice::MoveMouse({250, 100});
         },
         {"B.Exit", "B.Drag"}},
        {"released off the screen", [] { InputDevice::ReleaseMouseButton(0); }, {"B.Up"}},
    };
    for (const Row& row : rows) {
        row.input();
        EXPECT_EQ(Frame(), row.expected) << row.what;
    }
}

TEST_F(PointerEventsTest, TheFirstFingerPressesLikeTheMouse) {
    // The id is 3 to show that the first finger down counts, not the one numbered 0. A finger has
    // no hover beforehand, so enter and press come in the same frame.
    InputDevice::TouchDown(3, On(b_));
    EXPECT_EQ(Frame(), (Entries{"B.Enter", "B.Down"}));
    InputDevice::TouchMove(3, On(a_));
    EXPECT_EQ(Frame(), (Entries{"B.Exit", "A.Enter", "B.Drag"}));
    // The finger lifts over A, yet the release goes to B, where it came down.
    InputDevice::TouchUp(3, On(a_));
    EXPECT_EQ(Frame(), (Entries{"B.Up"}));
}

TEST(PointerEventsCases, OnlyWhatTheMainCameraCanHitIsUnderThePointer) {
    struct Case {
        const char* what;
        std::function<void(PointerWorld&)> arrange;
    };
    const std::vector<Case> cases{
        {"no main camera", [](PointerWorld& w) { w.camera_->gameObject()->SetTag("Untagged"); }},
        {"the pointer left of the camera's view",
         [](PointerWorld& w) {
             // A ray through the pointer, extended past the view's edge, would hit A.
             w.camera_->rect = {0.5f, 0, 0.5f, 1};
             // The view now covers pixels 100 to 200 across. A is placed 10 units deep on the ray
             // through pixel 40, so only the check against the view's edge can keep it from being
             // hit.
             w.a_->transform()->SetPosition(w.camera_->ScreenToWorldPoint({40, 100, 10}));
         }},
        {"a layer the camera does not draw",
         [](PointerWorld& w) {
             w.a_->SetLayer(5);
             // Every layer except number 5, the one A was just moved to.
             w.camera_->cullingMask = ~(1 << 5);
         }},
        {"the Ignore Raycast layer",
         [](PointerWorld& w) { w.a_->SetLayer(engine::Physics::kIgnoreRaycastLayer); }},
        {"beyond the far plane", [](PointerWorld& w) { w.camera_->farClipPlane = 9.0f; }},
        {"a disabled receiver",
         [](PointerWorld& w) { w.a_->GetComponent<PointerRecorder>()->SetEnabled(false); }},
        {"a receiver that has not started yet",
         [](PointerWorld& w) {
             // The old recorder is silenced so that only the new one could write. That one is
             // added after the world's first step, so the press arrives before it has started.
             w.a_->GetComponent<PointerRecorder>()->SetEnabled(false);
             w.a_->AddComponent<PointerRecorder>(&w.journal_, "A");
         }},
    };
    for (const Case& c : cases) {
        PointerWorld world;
        c.arrange(world);
        // Taken after the arrangement, because a case may have moved A or changed the camera's
        // view.
        InputDevice::MoveMouse(world.On(world.a_));
        InputDevice::PressMouseButton(0);
        EXPECT_EQ(world.Frame(), Entries{}) << c.what;
    }
    // The control: with nothing changed the same input does reach A, so the empty results above
    // come from the arrangements and not from a pointer that missed.
    PointerWorld untouched;
    InputDevice::MoveMouse(untouched.On(untouched.a_));
    InputDevice::PressMouseButton(0);
    EXPECT_EQ(untouched.Frame(), (Entries{"A.Enter", "A.Down"})) << "the same press, unhindered";
}

TEST_F(PointerEventsTest, AnObjectDestroyedByItsOwnPressGetsNothingMore) {
    a_->GetComponent<PointerRecorder>()->onDown = [](PointerRecorder& recorder) {
        engine::Destroy(recorder.gameObject());
    };
    InputDevice::MoveMouse(On(a_));
    InputDevice::PressMouseButton(0);
    EXPECT_EQ(Frame(), (Entries{"A.Enter", "A.Down"}));
    // The button is still held, so a living object would receive a drag here and an up after the
    // release below.
    EXPECT_EQ(Frame(), Entries{});
    InputDevice::ReleaseMouseButton(0);
    EXPECT_EQ(Frame(), Entries{});
    // The module must also forget the destroyed object instead of keeping a pointer to it.
    EXPECT_EQ(context_.runtime().Module<engine::PointerEvents>().pressed(), nullptr);
}

TEST_F(PointerEventsTest, AnObjectDestroyingItselfAtOnceInItsPressIsRefused) {
    a_->GetComponent<PointerRecorder>()->onDown = [](PointerRecorder& recorder) {
        recorder.gameObject()->DestroyImmediate();
    };
    InputDevice::MoveMouse(On(a_));
    InputDevice::PressMouseButton(0);
    // The death test runs the frame in a child process, so the abort does not end this one. The
    // message is matched as a regular expression, hence the escaped brackets.
    EXPECT_DEATH(Frame(), "use Destroy\\(\\) during hooks");
}

}  // namespace
