#pragma once

#include "app/WindowTools.h"

#include <string>

namespace app {

struct PlayArguments {
    std::string stage;
    std::string record;    // input timeline file to write; empty: no recording
    std::string timeline;  // input timeline played into the window with the devices' input
    double seconds = 0.0;  // game time after which the game quits; 0: when the player quits
    std::string screen;    // "WxH"
    // On a hot reload, put the runner as far along the course as it was (else the run restarts).
    bool keepPlace = false;
    // With `seconds`: the window's last frame, with everything drawn over the game, as a PNG.
    std::string capture;
};

// The stage the game plays when none is named: the first of the stage list.
std::string DefaultStage();

// Plays the game in a window from a stage on (GameSession: its screens, the HUD and the stages
// after it in the stage list): frames of the measured length, paced to the application's target
// frame rate, drawn letterboxed. Esc pauses (so does losing focus, and regaining it resumes; a
// tap on the paused window resumes too), Q or closing the window quits, F3 shows debug figures,
// F11 toggles fullscreen; taps, Return and R act on the game's screens. Coins are kept in the
// persistent store. With `record`, the session's input and its screen size are written there as
// a timeline that `simulate` replays; with `timeline`, that timeline's input is played into the
// window as well. The stage's files are watched: a save reloads the stage (StageReload), and one
// that does not load leaves the last good stage running with the findings on screen. Prints the
// summary `simulate` prints on quitting; 0, or 1 with the reason on stderr when a stage, the screen
// size, a timeline or the recording cannot be used.
//
// With no display, or when no window opens, it says why and simulates the stage headless with
// the autoplay pilot instead, returning the simulation's status; `keepCoins` is passed on.
// With `tools`, the window carries them (the live inspector on F1).
int RunPlay(const PlayArguments& arguments, bool keepCoins, const WindowToolsFactory& tools = {});

}  // namespace app
