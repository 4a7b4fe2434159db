#pragma once

#include <string>

namespace app {

struct ScreenshotArguments {
    std::string stage;
    std::string timeline;
    double at = 0.0;      // game seconds to simulate before the frame is drawn
    std::string out;      // PNG file
    std::string screen;   // "WxH"
    bool paused = false;  // draw the window's pause band over the frame
};

// Simulates the game headless from the stage on (with the timeline, when given; the HUD and
// the stage's screens as in the window) until `at` seconds of game time, draws that frame with
// the main camera through the GL backend into an offscreen image of the screen's size and writes
// it as a PNG. 0 on success; 1 with the reason on stderr when the stage, the timeline, the screen
// size, the GL context or the output file cannot be used (an output name must end in .png).
// Unless `keepCoins`, the run uses a store of its own.
int RunScreenshot(const ScreenshotArguments& arguments, bool keepCoins);

}  // namespace app
