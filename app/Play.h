#pragma once

#include <string>

namespace app {

struct PlayArguments {
    std::string stage;
    std::string record;    // input timeline file to write; empty: no recording
    double seconds = 0.0;  // game time after which the game quits; 0: when the player quits
    std::string screen;    // "WxH"
};

// The stage the game plays when none is named: the shipped first stage.
std::string DefaultStage();

// Plays a stage in a window: frames of the measured length, paced to the application's target
// frame rate, drawn letterboxed with a HUD; Esc pauses, R restarts the stage in a fresh runtime,
// Q or closing the window quits, F3 shows debug figures, F11 toggles fullscreen. Coins are kept
// in the persistent store. With `record`, the latest run's input is written there as a timeline
// that `simulate` replays. Prints the summary `simulate` prints on quitting; 0, or 1 with the
// reason on stderr when the stage, the screen size or the recording cannot be used.
//
// With no display, or when no window opens, it says why and simulates the stage headless with
// the autoplay pilot instead, returning the simulation's status; `keepCoins` is passed on.
int RunPlay(const PlayArguments& arguments, bool keepCoins);

}  // namespace app
