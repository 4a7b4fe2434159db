// The browser's form of GlContext.cpp: a WebGL2 (OpenGL ES 3.0) context on the page's canvas,
// which SDL sizes from the canvas's CSS size when the window is resizable.

#include "engine/device/DeviceInfo.h"
#include "engine/render/gl/GlContextHandles.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace engine::gl {

// Builds the context from the same steps as on the desktop, but with no search for a display: the
// page is there to draw on, so this answers true and no offscreen driver is chosen. Create starts
// SDL video, opens the window, makes the context and passes both handles to a GlContext that frees
// them later. A failure on the way releases what was already made.
bool DisplayNamed() {
    return true;
}

std::unique_ptr<GlContext> GlContext::Create(std::string& error) {
    return Create(WindowOptions{}, error);
}

std::unique_ptr<GlContext> GlContext::Create(const WindowOptions& window, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = ContextError("cannot start SDL video");
        return nullptr;
    }
    // WebGL2 corresponds to the ES profile at version 3.0. SDL reads these attributes at window
    // and context creation, so they come first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    // A window that isn't asked to be visible gets no hidden flag here; it merely goes without the
    // resizable and high-resolution flags.
    const Uint32 flags =
        SDL_WINDOW_OPENGL | (window.visible ? SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI : 0);
    auto handles = std::make_unique<Handles>();
    handles->window =
        SDL_CreateWindow(window.title.c_str(), 0, 0, window.width, window.height, flags);
    if (handles->window == nullptr) {
        error = ContextError("cannot use the page's canvas");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    handles->context = SDL_GL_CreateContext(handles->window);
    if (handles->context == nullptr) {
        // The text takes in SDL's last error, so it is composed before the cleanup calls that
        // might overwrite it.
        error = ContextError("the browser gives no WebGL2 context");
        SDL_DestroyWindow(handles->window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    std::unique_ptr<GlContext> context(new GlContext());
    // From here on the GlContext's destructor owns the teardown, so no later step frees the
    // handles by hand.
    context->handles_ = std::move(handles);
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    DeviceInfo::ReportMaxTextureSize(maxTextureSize);
    return context;
}

// The version is written out as a constant because Create asks for just this one; only the
// renderer string comes from the driver, and it may be null.
std::string GlContext::Describe() const {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return std::string("ES 3.0 (") + (renderer ? renderer : "unknown renderer") + ")";
}

}  // namespace engine::gl
