#pragma once

#include "engine/math/Math.h"
#include "engine/math/Rect.h"

namespace engine {

// The largest rectangle of `content`'s aspect ratio that fits inside `bounds`, centred in it, in
// whole units: x and y are its offset from the bounds' lower-left corner. Empty when a size is
// not positive.
Rect FitAspect(Vec2 content, Vec2 bounds);

// How the Screen sits in a window. The Screen keeps its logical size and is letterboxed, aspect
// kept, into the window's drawable, which a HiDPI display makes larger than the window's size in
// points. Pointer positions arrive in window points from the top-left corner; the Screen counts
// pixels from its bottom-left corner.
struct ScreenMapping {
    Vec2 screen{1.0f};    // Screen pixels
    Vec2 window{1.0f};    // window size in points
    Vec2 drawable{1.0f};  // framebuffer pixels
    Rect area;            // where the Screen is drawn: drawable pixels from the bottom-left

    static ScreenMapping Fit(Vec2 screen, Vec2 window, Vec2 drawable);

    // A window point in Screen pixels; points in the bars clamp to the Screen's nearest edge.
    Vec2 WindowToScreen(Vec2 windowPoint) const;
};

}  // namespace engine
