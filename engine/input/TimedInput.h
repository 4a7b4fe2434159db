#pragma once

#include "engine/input/Input.h"
#include "engine/math/Math.h"

namespace engine {

// One input event at a time of game time, as timelines and recordings hold them.
struct TimedInput {
    enum class Kind {
        PointerDown,
        PointerMove,
        PointerUp,
        TouchDown,
        TouchMove,
        TouchUp,
        KeyDown,
        KeyUp,
        Frame,   // a recorded frame length, so a replay steps the frames the recording had
        Screen,  // the screen size a recording was made at, so a replay can use it
    };
    double time = 0.0;
    Kind kind = Kind::PointerDown;
    Vec2 position{0.0f};
    int fingerId = 0;
    KeyCode key = KeyCode::None;
    float frameTime = 0.0f;
    int screenWidth = 0;  // Screen: pixels
    int screenHeight = 0;
};

}  // namespace engine
