/*
 * Opens the desktop window, giving up early when nothing could be shown. It holds SDL video while
 * it checks the driver and measures the desktop, then creates the context and drops that hold.
 */
#include "engine/render/gl/GlWindow.h"

#include "engine/render/Screen.h"

#include <SDL.h>

#include <string>

namespace engine::gl {
namespace {

constexpr float kDesktopShare = 0.85f;

}  // namespace

std::unique_ptr<GlWindow> GlWindow::Open(const std::string& title, std::string& error) {
    if (!DisplayNamed()) {
        error = "no display: DISPLAY and WAYLAND_DISPLAY are unset";
        return nullptr;
    }
    // Held only for the desktop query; the context keeps its own hold on SDL video.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return nullptr;
    }
    // SDL falls back to drivers that show nothing when no display server answers.
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (driver == "offscreen" || driver == "dummy") {
        error = "no display answered, SDL fell back to its " + driver + " video driver";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // The starting size serves if neither query fills in the rectangle.
    SDL_Rect desktop{0, 0, 1280, 720};
    if (SDL_GetDisplayUsableBounds(0, &desktop) != 0) {
        SDL_GetDisplayBounds(0, &desktop);
    }
    // On a 1920 × 1080 desktop the limit is 1632 × 918.
    const Rect size = FitAspect(
        Vec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())),
        Vec2(static_cast<float>(desktop.w), static_cast<float>(desktop.h)) * kDesktopShare);
    GlContext::WindowOptions options;
    options.title = title;
    options.width = static_cast<int>(size.width);
    options.height = static_cast<int>(size.height);
    options.visible = true;
    std::unique_ptr<GlContext> context = GlContext::Create(options, error);
    // Released only after the context was attempted, so video does not shut down and restart in
    // between; this also covers the failure path.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!context) {
        return nullptr;
    }
    // Applies to the current context, so it must follow creation.
    SDL_GL_SetSwapInterval(0);
    return std::unique_ptr<GlWindow>(new GlWindow(std::move(context)));
}

}  // namespace engine::gl
