#include "engine/render/gl/GlWindow.h"

#include "engine/render/Screen.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <string>

namespace engine::gl {
namespace {

constexpr float kDesktopShare = 0.85f;

Vec2 ScreenSize() {
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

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
    SDL_Rect desktop{0, 0, 1280, 720};
    if (SDL_GetDisplayUsableBounds(0, &desktop) != 0) {
        SDL_GetDisplayBounds(0, &desktop);
    }
    const Rect size =
        FitAspect(ScreenSize(), Vec2(static_cast<float>(desktop.w), static_cast<float>(desktop.h)) *
                                    kDesktopShare);
    GlContext::WindowOptions options;
    options.title = title;
    options.width = static_cast<int>(size.width);
    options.height = static_cast<int>(size.height);
    options.visible = true;
    std::unique_ptr<GlContext> context = GlContext::Create(options, error);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!context) {
        return nullptr;
    }
    SDL_GL_SetSwapInterval(0);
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
    const bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void GlWindow::BeginFrame() {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(context_->window(), &width, &height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

FrameImage GlWindow::ReadBack() const {
    FrameImage image;
    SDL_GL_GetDrawableSize(context_->window(), &image.width, &image.height);
    image.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    return image;
}

void GlWindow::Present() {
    SDL_GL_SwapWindow(context_->window());
}

}  // namespace engine::gl
