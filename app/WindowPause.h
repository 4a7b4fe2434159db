#pragma once

#include "engine/input/sdl/SdlEventSource.h"

namespace app {

// Whether the window game is paused, from the window's controls: Esc pauses and resumes; losing
// focus pauses, and getting it back resumes a pause that losing focus made (one the player asked
// for waits for the player); a tap on the paused window resumes it.
class WindowPause {
public:
    bool paused() const { return paused_; }
    // The controls gathered since the last frame; returns whether the game is paused now.
    bool Apply(const engine::WindowControls& controls);

private:
    bool paused_ = false;
    bool byFocus_ = false;
};

}  // namespace app
