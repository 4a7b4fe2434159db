#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace engine::gl {

// Whether the environment names a display server to open windows on (on Linux, DISPLAY or
// WAYLAND_DISPLAY). Without one, only SDL's offscreen driver can make a context.
bool DisplayNamed();

// An OpenGL 3.3 core context on an SDL window, current on the calling thread for its lifetime.
// By default the window is hidden and, with no display, on SDL's offscreen driver (EGL), so it
// also works headless. One context at a time. While it lives, DeviceInfo reports its largest
// texture side. The browser build's form (GlContextBrowser.cpp) makes a WebGL2 (OpenGL ES 3.0)
// context on the page's canvas instead.
class GlContext {
public:
    struct WindowOptions {
        std::string title = "runner";
        int width = 16;  // in points
        int height = 16;
        // Shown, resizable and at the display's full resolution on HiDPI screens; needs a
        // display (no offscreen fallback).
        bool visible = false;
    };

    // None, with the reason in `error`, when SDL or the driver cannot make such a context.
    static std::unique_ptr<GlContext> Create(std::string& error);
    static std::unique_ptr<GlContext> Create(const WindowOptions& window, std::string& error);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // "major.minor" of the context and the driver's renderer string, for messages.
    std::string Describe() const;

private:
    friend class GlWindow;

    GlContext() = default;
    SDL_Window* window() const;

    struct Handles;
    std::unique_ptr<Handles> handles_;
};

}  // namespace engine::gl
