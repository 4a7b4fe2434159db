#pragma once

#include <string>

namespace app {

// What the window adds over the game's own HUD, through engine::Overlay in Screen pixels: the
// pause band while paused, and with the debug overlay on the frame rate, the time a frame's work
// takes and the renderer's draw calls (in the lower right corner), averaged over half a second
// so that they can be read.
class WindowHud {
public:
    void ToggleDebug() { debug_ = !debug_; }
    bool debug() const { return debug_; }

    // One frame: its length (start to start), the part spent working rather than waiting, and
    // the draw calls it took.
    void AddFrame(double frameSeconds, double workSeconds, int drawCalls);

    // Adds the items to the current runtime's overlay; call once per frame the runtime ran,
    // or once when a pause begins (a paused window redraws the same overlay).
    void Draw(bool paused);

private:
    bool debug_ = false;
    double sampleSeconds_ = 0.0;
    double sampleWork_ = 0.0;
    int sampleFrames_ = 0;
    double fps_ = 0.0;
    double workMs_ = 0.0;
    int drawCalls_ = 0;
    std::string text_;
};

}  // namespace app
