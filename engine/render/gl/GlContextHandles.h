#pragma once

// Internal to the GL context: what a GlContext owns, shared by the desktop and the browser forms
// of GlContext::Create (GlContext.cpp, GlContextBrowser.cpp).

#include "engine/render/gl/GlContext.h"

#include <SDL.h>

#include <string>

namespace engine::gl {

struct GlContext::Handles {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

// `what`, then SDL's last error.
std::string ContextError(const char* what);

}  // namespace engine::gl
