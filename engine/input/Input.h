#pragma once

#include "engine/math/Math.h"

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

enum class KeyCode {
    None,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    Space,
    RightAlt,
    Escape,
    Return,
    A,
    B,
    D,
    J,
    Q,
    R,
    S,
    W,
    F3,
    F11,
    Count,
};

// Names as timelines and recordings spell them ("Up", "Left", "Space", "RightAlt", "A").
std::string_view KeyName(KeyCode key);
std::optional<KeyCode> KeyFromName(std::string_view name);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0.0f};       // pixels from the bottom-left corner
    Vec2 deltaPosition{0.0f};  // since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

struct TimedInput;

// What the input devices report, as it happens. A window backend, a recorded timeline or a test
// writes here; the runtime samples it once at the start of every frame into Input.
class InputDevice {
public:
    static void PressKey(KeyCode key);
    static void ReleaseKey(KeyCode key);
    static void PressMouseButton(int button);
    static void ReleaseMouseButton(int button);
    static void MoveMouse(Vec2 position);
    // A finger lands, moves or lifts; lifting an unknown finger is ignored.
    static void TouchDown(int fingerId, Vec2 position);
    static void TouchMove(int fingerId, Vec2 position);
    static void TouchUp(int fingerId, Vec2 position);
    // Releases every key, button and finger (the window lost focus).
    static void ReleaseAll();

    // Sees every report that changes what a device holds, stamped with the game time, as a
    // timeline would hold it (a recording). Mouse buttons other than the primary one are not
    // shown. None by default; an empty function removes it.
    using Observer = std::function<void(const TimedInput&)>;
    static void SetObserver(Observer observer);
};

// Input as game code sees it: sampled once per frame, so "pressed this frame" holds in every
// physics step of that frame. Mouse button 0 and the mouse position follow the first finger while
// any finger is down, so touch screens and mice drive the same code.
class Input {
public:
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);

    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    // Pixels from the bottom-left corner; z is always 0.
    static Vec3 mousePosition();

    static int touchCount();
    // Touch `index` in the order fingers landed; a default Touch when out of range.
    static Touch GetTouch(int index);

    // Takes what the devices reported since the last sample. The input module calls it at the
    // start of each frame; tests that drive Input without a runtime may call it themselves.
    static void Sample();
    // Forgets every device and frame state (a new runtime starts with nothing held).
    static void Reset();
};

}  // namespace engine
