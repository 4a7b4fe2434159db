/*
 * Keeps two global copies of the input: g_device, which the InputDevice calls change as reports
 * arrive, and g_frame, which Input's getters read. Input::Sample carries the first over to the
 * second, so game code sees no change between two samples. Down and up edges gather in g_device
 * until a sample takes them, which is why Sample should run once per frame. The state is shared
 * without locks, so all calls belong on one thread.
 */
#include "engine/input/Input.h"

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/InputModule.h"
#include "engine/input/TimedInput.h"

#include <algorithm>
#include <array>
#include <utility>

namespace engine {
namespace {

// Slot 0 belongs to None and stays unpressed, so that a KeyCode is its own index.
constexpr int kKeyCount = static_cast<int>(KeyCode::Count);
constexpr int kMouseButtons = 3;

// One row for each key but None, 18 for a count of 19; KeyName and KeyFromName both search it, so
// the two stay in step.
constexpr std::array<std::pair<KeyCode, std::string_view>, kKeyCount - 1> kKeyNames{{
    {KeyCode::UpArrow, "Up"},
    {KeyCode::DownArrow, "Down"},
    {KeyCode::LeftArrow, "Left"},
    {KeyCode::RightArrow, "Right"},
    {KeyCode::Space, "Space"},
    {KeyCode::RightAlt, "RightAlt"},
    {KeyCode::Escape, "Escape"},
    {KeyCode::Return, "Return"},
    {KeyCode::A, "A"},
    {KeyCode::B, "B"},
    {KeyCode::D, "D"},
    {KeyCode::J, "J"},
    {KeyCode::Q, "Q"},
    {KeyCode::R, "R"},
    {KeyCode::S, "S"},
    {KeyCode::W, "W"},
    {KeyCode::F3, "F3"},
    {KeyCode::F11, "F11"},
}};

// A button as the devices report it: held now, and whether it went down or up since the last
// sample (both can happen between two frames).
struct RawButton {
    bool held = false;
    bool pressed = false;
    bool released = false;
};

// An entry outlives the lift until a sample has shown it as Ended, so a lift between frames is not
// lost.
struct RawFinger {
    int fingerId;
    Vec2 position;
    bool landed;  // since the last sample
    bool lifted;
    bool sampledAfterLift = false;
};

struct ButtonState {
    bool held = false;
    bool down = false;
    bool up = false;
};

struct DeviceState {
    std::array<RawButton, kKeyCount> keys{};
    std::array<RawButton, kMouseButtons> mouse{};
    Vec2 mousePosition{0.0f};
    std::vector<RawFinger> fingers;
};

struct FrameState {
    std::array<ButtonState, kKeyCount> keys{};
    std::array<ButtonState, kMouseButtons> mouse{};
    Vec2 mousePosition{0.0f};
    std::vector<Touch> touches;
    // Last frame's touches, kept as a buffer so that sampling allocates nothing.
    std::vector<Touch> previousTouches;
    bool pointerFromTouch = false;
};

DeviceState g_device;
FrameState g_frame;
InputDevice::Observer g_observer;

void Report(TimedInput::Kind kind, Vec2 position = Vec2(0.0f), int fingerId = 0,
            KeyCode key = KeyCode::None) {
    if (g_observer) {
        TimedInput event;
        event.time = Time::timeAsDouble();
        event.kind = kind;
        event.position = position;
        event.fingerId = fingerId;
        event.key = key;
        g_observer(event);
    }
}

// Input arriving makes sure the current runtime samples it at every frame start.
void EnsureSampling() {
    if (Runtime* runtime = Runtime::TryCurrent()) {
        runtime->Module<InputModule>();
    }
}

// A press while held sets no new edge, so key repeat from a window does not look like a second
// press.
void Press(RawButton& button) {
    if (!button.held) {
        button.held = true;
        button.pressed = true;
    }
}

void Release(RawButton& button) {
    if (button.held) {
        button.held = false;
        button.released = true;
    }
}

// Takes the edges and clears them, but leaves held as it is. A press and release since the last
// sample gives held false, down true, up true; the next sample gives all false.
ButtonState SampleButton(RawButton& raw) {
    ButtonState state{raw.held, raw.pressed, raw.released};
    // Pressed and released between two samples: down and up in the same frame.
    raw.pressed = false;
    raw.released = false;
    return state;
}

int Index(KeyCode key) {
    return static_cast<int>(key);
}
bool ValidKey(KeyCode key) {
    return key > KeyCode::None && key < KeyCode::Count;
}
bool ValidButton(int button) {
    return button >= 0 && button < kMouseButtons;
}

// Skips lifted fingers, so an id that lands again before the next sample gets an entry of its own.
// The pointer holds until g_device.fingers grows or shrinks.
RawFinger* FindFinger(int fingerId) {
    for (RawFinger& finger : g_device.fingers) {
        if (finger.fingerId == fingerId && !finger.lifted) {
            return &finger;
        }
    }
    return nullptr;
}

}  // namespace

std::string_view KeyName(KeyCode key) {
    for (const auto& [code, name] : kKeyNames) {
        if (code == key) {
            return name;
        }
    }
    return "None";
}

// The match is exact and case-sensitive; "None" has no row and so gives nullopt.
std::optional<KeyCode> KeyFromName(std::string_view name) {
    for (const auto& [code, keyName] : kKeyNames) {
        if (keyName == name) {
            return code;
        }
    }
    return std::nullopt;
}

void InputDevice::PressKey(KeyCode key) {
    if (ValidKey(key)) {
        EnsureSampling();
        Press(g_device.keys[Index(key)]);
        Report(TimedInput::Kind::KeyDown, Vec2(0.0f), 0, key);
    }
}

void InputDevice::ReleaseKey(KeyCode key) {
    if (ValidKey(key)) {
        Release(g_device.keys[Index(key)]);
        Report(TimedInput::Kind::KeyUp, Vec2(0.0f), 0, key);
    }
}

void InputDevice::PressMouseButton(int button) {
    if (ValidButton(button)) {
        EnsureSampling();
        Press(g_device.mouse[button]);
        if (button == 0) {
            Report(TimedInput::Kind::PointerDown, g_device.mousePosition);
        }
    }
}

void InputDevice::ReleaseMouseButton(int button) {
    if (ValidButton(button)) {
        Release(g_device.mouse[button]);
        if (button == 0) {
            Report(TimedInput::Kind::PointerUp, g_device.mousePosition);
        }
    }
}

void InputDevice::MoveMouse(Vec2 position) {
    EnsureSampling();
    g_device.mousePosition = position;
    Report(TimedInput::Kind::PointerMove, position);
}

void InputDevice::TouchDown(int fingerId, Vec2 position) {
    EnsureSampling();
    // A finger that is already down just takes the new position; a second entry would show the
    // same id as beginning twice.
    if (RawFinger* finger = FindFinger(fingerId)) {
        finger->position = position;
        return;
    }
    g_device.fingers.push_back({fingerId, position, true, false});
    Report(TimedInput::Kind::TouchDown, position, fingerId);
}

void InputDevice::TouchMove(int fingerId, Vec2 position) {
    if (RawFinger* finger = FindFinger(fingerId)) {
        finger->position = position;
        Report(TimedInput::Kind::TouchMove, position, fingerId);
    }
}

void InputDevice::TouchUp(int fingerId, Vec2 position) {
    if (RawFinger* finger = FindFinger(fingerId)) {
        finger->position = position;
        finger->lifted = true;
        Report(TimedInput::Kind::TouchUp, position, fingerId);
    }
}

void InputDevice::SetObserver(Observer observer) {
    g_observer = std::move(observer);
}

void InputDevice::ReleaseAll() {
    // Through the single reports, so that a recording releases them too.
    for (int i = 1; i < kKeyCount; ++i) {
        if (g_device.keys[i].held) {
            ReleaseKey(static_cast<KeyCode>(i));
        }
    }
    for (int button = 0; button < kMouseButtons; ++button) {
        if (g_device.mouse[button].held) {
            ReleaseMouseButton(button);
        }
    }
    const std::vector<RawFinger> fingers = g_device.fingers;
    for (const RawFinger& finger : fingers) {
        if (!finger.lifted) {
            TouchUp(finger.fingerId, finger.position);
        }
    }
}

// Rebuilds g_frame from g_device: buttons first, then touches, and last the first finger laid over
// mouse button 0, which needs both. A second call in the same frame would wipe that frame's down
// and up.
void Input::Sample() {
    for (int i = 0; i < kKeyCount; ++i) {
        g_frame.keys[i] = SampleButton(g_device.keys[i]);
    }
    for (int i = 0; i < kMouseButtons; ++i) {
        g_frame.mouse[i] = SampleButton(g_device.mouse[i]);
    }

    std::vector<Touch>& previous = g_frame.previousTouches;
    previous.swap(g_frame.touches);
    g_frame.touches.clear();
    for (RawFinger& finger : g_device.fingers) {
        Touch touch{finger.fingerId, finger.position, {0.0f, 0.0f}, TouchPhase::Began};
        // An Ended touch of the same id was another contact, so it gives no position to measure
        // from.
        auto before = std::find_if(previous.begin(), previous.end(), [&](const Touch& t) {
            return t.fingerId == finger.fingerId && t.phase != TouchPhase::Ended;
        });
        // From (100, 200) to (103, 200) gives a delta of (3, 0) and Moved; no change gives
        // Stationary. A finger that just landed keeps Began and a zero delta.
        if (!finger.landed && before != previous.end()) {
            touch.deltaPosition = finger.position - before->position;
            touch.phase =
                touch.deltaPosition == Vec2(0.0f) ? TouchPhase::Stationary : TouchPhase::Moved;
        }
        // A finger that landed and lifted between two frames still begins in one and ends in
        // the next.
        const bool tapWithinFrame = finger.landed && finger.lifted;
        // Replaces the phase but keeps the delta, so the last bit of movement arrives along with
        // the end.
        if (finger.lifted && !tapWithinFrame) {
            touch.phase = TouchPhase::Ended;
        }
        // Cleared after the first sample, so a quick tap goes through the Ended branch on the next
        // one; the entry is then marked and erased below.
        finger.landed = false;
        finger.sampledAfterLift = finger.lifted && !tapWithinFrame;
        g_frame.touches.push_back(touch);
    }
    std::erase_if(g_device.fingers,
                  [](const RawFinger& finger) { return finger.sampledAfterLift; });

    // The first finger drives the primary pointer while any finger is down or just lifted.
    g_frame.pointerFromTouch = !g_frame.touches.empty();
    if (g_frame.pointerFromTouch) {
        const Touch& first = g_frame.touches.front();
        g_frame.mousePosition = first.position;
        ButtonState& primary = g_frame.mouse[0];
        // Merged with the real button rather than replacing it. A tap gives held and down in its
        // first frame, then up in the next, and the up is held back while the real button is still
        // pressed.
        primary.held = primary.held || first.phase != TouchPhase::Ended;
        primary.down = primary.down || first.phase == TouchPhase::Began;
        primary.up = primary.up || (first.phase == TouchPhase::Ended && !g_device.mouse[0].held);
    } else {
        // Fingers do not write the device's mouse position, so the pointer returns to where the
        // mouse last was.
        g_frame.mousePosition = g_device.mousePosition;
    }
}

// The observer is kept, so a recording goes on across a reset.
void Input::Reset() {
    g_device = DeviceState{};
    g_frame = FrameState{};
}

bool Input::GetKey(KeyCode key) {
    return ValidKey(key) && g_frame.keys[Index(key)].held;
}
bool Input::GetKeyDown(KeyCode key) {
    return ValidKey(key) && g_frame.keys[Index(key)].down;
}
bool Input::GetKeyUp(KeyCode key) {
    return ValidKey(key) && g_frame.keys[Index(key)].up;
}

bool Input::GetMouseButton(int button) {
    return ValidButton(button) && g_frame.mouse[button].held;
}
bool Input::GetMouseButtonDown(int button) {
    return ValidButton(button) && g_frame.mouse[button].down;
}
bool Input::GetMouseButtonUp(int button) {
    return ValidButton(button) && g_frame.mouse[button].up;
}

Vec3 Input::mousePosition() {
    return {g_frame.mousePosition, 0.0f};
}

int Input::touchCount() {
    return static_cast<int>(g_frame.touches.size());
}

Touch Input::GetTouch(int index) {
    // The default Touch has phase Began, so callers check touchCount rather than the phase to tell
    // whether it is real.
    if (index < 0 || index >= touchCount()) {
        return {};
    }
    return g_frame.touches[static_cast<std::size_t>(index)];
}

}  // namespace engine
