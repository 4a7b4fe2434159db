/*
 * Feeds sequences of window events to app::WindowPause and checks after each step whether the game
 * is paused. A step is one WindowControls, and the pause object carries over what earlier steps
 * did, so the order within a row matters. Each row starts with a new object.
 */
#include "app/WindowPause.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::WindowControls;

// The pointer to member picks which flag to raise; the others keep their defaults.
WindowControls Controls(bool WindowControls::*flag) {
    WindowControls controls;
    controls.*flag = true;
    return controls;
}

TEST(WindowPause, EscFocusAndTapsPauseAndResumeAsAPlayerExpects) {
    const WindowControls none;
    const WindowControls esc = Controls(&WindowControls::togglePause);
    const WindowControls lost = Controls(&WindowControls::focusLost);
    const WindowControls gained = Controls(&WindowControls::focusGained);
    const WindowControls tap = Controls(&WindowControls::pressedBetweenFrames);
    WindowControls lostAndBack = lost;
    lostAndBack.focusGained = true;
    struct Case {
        const char* what;
        std::vector<WindowControls> steps;
        // Needs one entry for each step, since the loop reads both vectors with the same index.
        std::vector<bool> paused;  // after each step
    };
    const Case cases[] = {
        {"Esc pauses and resumes", {esc, none, esc}, {true, true, false}},
        {"losing focus pauses, getting it back resumes", {lost, none, gained}, {true, true, false}},
        {"a pause the player asked for outlasts a focus change",
         {esc, lost, gained, none},
         {true, true, true, true}},
        {"Esc ends a pause that losing focus made", {lost, esc}, {true, false}},
        {"a tap resumes", {esc, tap}, {true, false}},
        {"a tap on a running game is the game's", {tap}, {false}},
        {"focus coming back to a running game changes nothing", {gained}, {false}},
        // Which came first is not known: the game stays paused until the player ends it.
        {"focus lost and back between two looks", {lostAndBack, none, tap}, {true, true, false}},
    };
    for (const Case& c : cases) {
        app::WindowPause pause;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            // Apply changes the state and returns it, so it has to run before paused() is
            // compared.
            EXPECT_EQ(pause.Apply(c.steps[i]), c.paused[i]) << c.what << ", step " << i;
            EXPECT_EQ(pause.paused(), c.paused[i]) << c.what << ", step " << i;
        }
    }
}

}  // namespace
