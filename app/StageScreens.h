#pragma once

#include "engine/math/Rect.h"

#include <string_view>

namespace app {

// The screens that stand between runs, drawn through engine::Overlay over the frame. Each takes
// taps over the whole screen (so a tap anywhere acts), and draws a button-like panel saying so.
namespace screens {

// Where a screen takes taps: the whole Screen.
engine::Rect TapArea();

// "Tap to start" or "Hold to run", with a hint about steering, on a band low on the screen.
void DrawPrompt(bool hold);
// The stage is cleared: its coins and the way on.
void DrawCleared(int coinsThisRun, int coins);
// The run failed (`why` says how): the way to try again (a tap or R), on a band under the HUD
// that leaves the lower two thirds of the frame, where the runner fell, in view.
void DrawFailed(std::string_view why);
// The window is paused: a band across the middle that says how to resume.
void DrawPaused();

}  // namespace screens
}  // namespace app
