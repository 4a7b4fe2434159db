/*
 * Keeps one process-wide size and density behind static accessors; nothing is notified of a
 * change, so readers see it when they next ask.
 */
#include "engine/render/Screen.h"

#include <algorithm>

namespace engine {

namespace {

struct ScreenState {
    int width = 1080;
    int height = 1920;
    float dpi = 96.0f;
};

ScreenState& State() {
    static ScreenState state;
    return state;
}

}  // namespace

int Screen::width() {
    return State().width;
}

int Screen::height() {
    return State().height;
}

float Screen::dpi() {
    return State().dpi;
}

void Screen::SetResolution(int width, int height) {
    // Each side is clamped alone: (0, 500) becomes 1 × 500, so a ratio of the two never divides by
    // zero.
    State().width = std::max(width, 1);
    State().height = std::max(height, 1);
}

void Screen::SetDpi(float dpi) {
    State().dpi = dpi;
}

void Screen::Reset() {
    State() = ScreenState();
}

}  // namespace engine
