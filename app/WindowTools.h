#pragma once

#include "engine/input/WindowEvent.h"

#include <functional>
#include <memory>
#include <optional>

namespace engine::gl {
class GlWindow;
}

namespace app {

// Designer tools drawn over the game in the window (the live inspector), built apart from the
// game so that headless builds never link them. They read the window's events before the game
// and keep those they use, and may hold the game's frames.
class WindowTools {
public:
    virtual ~WindowTools() = default;

    // The next event for the game, after the tools took what they wanted; none once SDL's queue
    // is empty.
    virtual std::optional<engine::WindowEvent> NextEvent() = 0;
    // Asked once per loop: whether the game runs a frame now.
    virtual bool RunsFrame() = 0;
    // Draws over the game's picture, before the window shows it.
    virtual void Draw() = 0;
};

// Makes the tools for a window whose GL context is current.
using WindowToolsFactory = std::function<std::unique_ptr<WindowTools>(engine::gl::GlWindow&)>;

}  // namespace app
