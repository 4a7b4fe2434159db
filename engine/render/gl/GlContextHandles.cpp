/*
 * Holds what both forms of GlContext::Create share: the wording of SDL errors, the teardown and
 * access to the window.
 */
#include "engine/render/gl/GlContextHandles.h"

#include "engine/device/DeviceInfo.h"

namespace engine::gl {

std::string ContextError(const char* what) {
    return std::string(what) + ": " + SDL_GetError();
}

GlContext::~GlContext() {
    if (handles_) {
        DeviceInfo::ReportMaxTextureSize(0);
        // Reverse order of creation: the context goes before its window, and the video subsystem
        // last.
        SDL_GL_DeleteContext(handles_->context);
        SDL_DestroyWindow(handles_->window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

SDL_Window* GlContext::window() const {
    return handles_->window;
}

}  // namespace engine::gl
