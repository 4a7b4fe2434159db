#pragma once

#include "engine/input/ScreenMapping.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlRenderer.h"

#include <memory>
#include <string>

namespace engine::gl {

// The game's window: visible, resizable, titled, with an OpenGL 3.3 core context current for its
// lifetime and no vsync (the game loop paces itself). The Screen keeps its logical size and is
// letterboxed into the window, black bars around it; resizing or going fullscreen re-fits it.
// In the browser build (GlWindowBrowser.cpp) the window is the page's canvas, sized by the page.
class GlWindow {
public:
    // Opens at the Screen's aspect ratio, fitted into 85% of the desktop's usable area. None,
    // with the reason in `error`, when no display answers (SDL would only offer its offscreen or
    // dummy driver) or no such context can be made.
    static std::unique_ptr<GlWindow> Open(const std::string& title, std::string& error);

    GlContext& context() { return *context_; }

    // Where the Screen sits in the window now (drawable size on HiDPI displays).
    ScreenMapping mapping() const;

    // Between desktop fullscreen and the window it was.
    void ToggleFullscreen();

    // Binds the window's framebuffer and clears all of it black, the letterbox bars included.
    void BeginFrame();
    // Shows what was drawn since BeginFrame.
    void Present();
    // What was drawn since BeginFrame, the whole drawable, before Present; waits for the GPU.
    FrameImage ReadBack() const;

private:
    explicit GlWindow(std::unique_ptr<GlContext> context) : context_(std::move(context)) {}

    std::unique_ptr<GlContext> context_;
};

}  // namespace engine::gl
