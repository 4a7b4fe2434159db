/*
 * Runs a desktop window's frame: BeginFrame binds and clears the default framebuffer, drawing
 * follows, and Present swaps it to the screen. ReadBack must come before Present, as a swap leaves
 * the back buffer undefined. Sizes are asked of SDL on each call, so a resize needs no
 * bookkeeping.
 */
#include "engine/render/gl/GlWindow.h"

#include "engine/render/Screen.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace engine::gl {
namespace {

Vec2 ScreenSize() {
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

}  // namespace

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
    // The desktop flag contains SDL's plain fullscreen bit, so either kind of fullscreen counts
    // and is left.
    const bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void GlWindow::BeginFrame() {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(context_->window(), &width, &height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Clearing obeys the scissor box, and a leftover one from the overlay would keep the bars from
    // being cleared.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

FrameImage GlWindow::ReadBack() const {
    FrameImage image;
    SDL_GL_GetDrawableSize(context_->window(), &image.width, &image.height);
    // Widened before multiplying, so the byte count of a large drawable is not computed in int.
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
