#pragma once

namespace engine {

// The output surface's size in pixels and its density. Headless it is a setting (a portrait
// phone, 1080 × 1920 at 96 dpi, until changed); with a window, the window writes it.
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
