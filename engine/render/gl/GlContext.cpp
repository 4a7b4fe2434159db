/*
 * Makes the desktop OpenGL context: it chooses a video driver, starts SDL video, opens a window,
 * creates the context and checks its version. Each step that fails undoes the earlier ones and
 * leaves a reason in `error`. Once the window and context are handed to a GlContext, its
 * destructor does the cleaning up.
 */
#include "engine/render/gl/GlContextHandles.h"

#include "engine/device/DeviceInfo.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>

namespace engine::gl {

namespace {

// A variable that is set but empty counts as not set.
bool Named(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

}  // namespace

bool DisplayNamed() {
#if defined(__linux__) && !defined(__ANDROID__)
    return Named("DISPLAY") || Named("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

std::unique_ptr<GlContext> GlContext::Create(std::string& error) {
    return Create(WindowOptions{}, error);
}

std::unique_ptr<GlContext> GlContext::Create(const WindowOptions& window, std::string& error) {
    // SDL 2.26 does not pick its offscreen driver by itself when no display server is reachable.
    if (!window.visible && !DisplayNamed()) {
        // SDL chooses its driver when video starts, so this must come first. The final 0 keeps a
        // value already in the environment, so a driver chosen by the user wins.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = ContextError("cannot start SDL video");
        return nullptr;
    }
    // These attributes are read when the window and the context are created, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    const Uint32 flags =
        SDL_WINDOW_OPENGL |
        (window.visible ? SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI : SDL_WINDOW_HIDDEN);
    auto handles = std::make_unique<Handles>();
    handles->window = SDL_CreateWindow(window.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                       SDL_WINDOWPOS_CENTERED, window.width, window.height, flags);
    if (handles->window == nullptr) {
        // The message is built before the cleanup, whose SDL calls could replace the last error.
        error = ContextError("cannot create an OpenGL window");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    handles->context = SDL_GL_CreateContext(handles->window);
    if (handles->context == nullptr) {
        error = ContextError("cannot create an OpenGL 3.3 core context");
        SDL_DestroyWindow(handles->window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique here.
    std::unique_ptr<GlContext> context(new GlContext());
    context->handles_ = std::move(handles);
    // Epoxy gives the version as major * 10 + minor, so 3.3 is 33. Describe needs the context
    // current, so the message is made before the return destroys it.
    if (epoxy_gl_version() < 33) {
        error = "the driver gives OpenGL " + context->Describe() + ", 3.3 is needed";
        return nullptr;
    }
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    DeviceInfo::ReportMaxTextureSize(maxTextureSize);
    return context;
}

// A version of 46 becomes "4.6". glGetString can return null, which must not reach the string
// concatenation.
std::string GlContext::Describe() const {
    const int version = epoxy_gl_version();
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return std::to_string(version / 10) + "." + std::to_string(version % 10) + " (" +
           (renderer ? renderer : "unknown renderer") + ")";
}

}  // namespace engine::gl
