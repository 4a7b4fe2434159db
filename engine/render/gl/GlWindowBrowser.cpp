/*
 * Opens and runs the window when it is a page's canvas: Open makes the context at the Screen's
 * size, and each frame goes from BeginFrame through drawing to Present. The window and drawable
 * sizes are asked of SDL on every call, so a canvas resized by the page is picked up at the next
 * frame or mapping.
 */
#include "engine/render/Screen.h"
#include "engine/render/gl/GlWindow.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace engine::gl {
namespace {

Vec2 ScreenSize() {
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

}  // namespace

// The browser's form: the window is the page's canvas, sized by the page's CSS and by the
// device's pixel ratio; the browser paces and presents frames, so there is no swap interval.
std::unique_ptr<GlWindow> GlWindow::Open(const std::string& title, std::string& error) {
    GlContext::WindowOptions options;
    options.title = title;
    options.width = Screen::width();
    options.height = Screen::height();
    options.visible = true;
    std::unique_ptr<GlContext> context = GlContext::Create(options, error);
    // Nothing is added to the error here; the caller gets it as the context creation left it.
    if (!context) {
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique.
    return std::unique_ptr<GlWindow>(new GlWindow(std::move(context)));
}

ScreenMapping GlWindow::mapping() const {
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(context_->window(), &windowWidth, &windowHeight);
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(context_->window(), &drawableWidth, &drawableHeight);
    return ScreenMapping::Fit(
        ScreenSize(), Vec2(static_cast<float>(windowWidth), static_cast<float>(windowHeight)),
        Vec2(static_cast<float>(drawableWidth), static_cast<float>(drawableHeight)));
}

void GlWindow::ToggleFullscreen() {
    SDL_Window* window = context_->window();
    // The desktop flag includes the plain fullscreen bit, so any overlap means the window is
    // fullscreen now.
    const bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void GlWindow::BeginFrame() {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(context_->window(), &width, &height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The clear would otherwise be limited to the scissor box that DrawOverlay leaves enabled.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlWindow::Present() {
    SDL_GL_SwapWindow(context_->window());
}

}  // namespace engine::gl
