#include "app/WindowPause.h"

namespace app {

bool WindowPause::Apply(const engine::WindowControls& controls) {
    const bool wasPaused = paused_;
    if (controls.togglePause) {
        paused_ = !paused_;
        byFocus_ = false;
    }
    if (controls.focusLost && !paused_) {
        paused_ = true;
        byFocus_ = true;
    }
    // Only a pause that was already on screen: the tap or the return of focus that ends it
    // came while it showed.
    if (paused_ && wasPaused &&
        (controls.pressedBetweenFrames || (controls.focusGained && byFocus_))) {
        paused_ = false;
    }
    return paused_;
}

}  // namespace app
