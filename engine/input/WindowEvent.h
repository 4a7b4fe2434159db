#pragma once

#include "engine/input/Input.h"

namespace engine {

// What a window system reports, in the engine's own terms. The SDL backend turns SDL's events
// into these; tests write them directly.
struct WindowEvent {
    enum class Kind {
        None,  // nothing the game looks at
        KeyDown,
        KeyUp,
        MouseDown,
        MouseUp,
        MouseMove,
        FingerDown,
        FingerMove,
        FingerUp,
        Closed,  // the window's close button
        FocusLost,
        FocusGained,
        Resized,  // the drawable changed size
        Quit,     // the system asks the program to end
    };

    Kind kind = Kind::None;
    KeyCode key = KeyCode::None;  // keys without a code read None
    bool repeat = false;          // a held key reporting again
    bool primaryButton = true;    // mouse buttons: the left one
    // Mouse events the system made from a touch, or touches made from the mouse: the device they
    // came from reports them already.
    bool synthesized = false;
    // Mouse: window points from the top-left corner. Fingers: 0..1 across the window.
    Vec2 position{0.0f};
    int fingerId = 0;
};

}  // namespace engine
