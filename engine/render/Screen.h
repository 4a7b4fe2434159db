#pragma once

namespace engine {

// The game's logical output surface: its size in pixels and its density. It is a setting (a
// portrait phone, 1080 × 1920 at 96 dpi, until a stage or the command line changes it), the same
// headless and in a window: the window letterboxes the Screen into itself, aspect kept, and maps
// pointer positions into Screen pixels, so resizing the window never changes the Screen.
class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    // Sizes below one pixel are raised to one.
    static void SetResolution(int width, int height);
    static void SetDpi(float dpi);
    // Back to the headless defaults.
    static void Reset();
};

}  // namespace engine
