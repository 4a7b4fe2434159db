#include "engine/render/gl/GlContext.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>

namespace engine::gl {

struct GlContext::Handles {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

namespace {

// SDL 2.26 does not pick its offscreen driver by itself when no display server is reachable.
void PreferOffscreenWithoutDisplay() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0')) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
}

std::string SdlError(const char* what) {
    return std::string(what) + ": " + SDL_GetError();
}

}  // namespace

std::unique_ptr<GlContext> GlContext::Create(std::string& error) {
    PreferOffscreenWithoutDisplay();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SdlError("cannot start SDL video");
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    auto handles = std::make_unique<Handles>();
    handles->window = SDL_CreateWindow("runner", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                       16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (handles->window == nullptr) {
        error = SdlError("cannot create an OpenGL window");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    handles->context = SDL_GL_CreateContext(handles->window);
    if (handles->context == nullptr) {
        error = SdlError("cannot create an OpenGL 3.3 core context");
        SDL_DestroyWindow(handles->window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    std::unique_ptr<GlContext> context(new GlContext());
    context->handles_ = std::move(handles);
    if (epoxy_gl_version() < 33) {
        error = "the driver gives OpenGL " + context->Describe() + ", 3.3 is needed";
        return nullptr;
    }
    return context;
}

GlContext::~GlContext() {
    if (handles_) {
        SDL_GL_DeleteContext(handles_->context);
        SDL_DestroyWindow(handles_->window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

std::string GlContext::Describe() const {
    const int version = epoxy_gl_version();
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return std::to_string(version / 10) + "." + std::to_string(version % 10) + " (" +
           (renderer ? renderer : "unknown renderer") + ")";
}

}  // namespace engine::gl
