/*
 * Answers the engine's device queries through SDL. The constructor's success at starting video is
 * kept in video_, which the display and sleep queries test before asking SDL, returning their
 * fallback values otherwise.
 */
#include "engine/render/sdl/SdlDevice.h"

#include <SDL.h>

namespace engine {

SdlDevice::SdlDevice() : video_(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {}

// SDL counts subsystem starts, so only a start that succeeded may be paired with a quit; an extra
// one could end video for another user.
SdlDevice::~SdlDevice() {
    if (video_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

int SdlDevice::DisplayIndex() const {
    if (SDL_Window* window = SDL_GL_GetCurrentWindow()) {
        const int index = SDL_GetWindowDisplayIndex(window);
        if (index >= 0) {
            return index;
        }
    }
    return 0;
}

DisplayResolution SdlDevice::currentResolution() const {
    SDL_DisplayMode mode{};
    if (!video_ || SDL_GetCurrentDisplayMode(DisplayIndex(), &mode) != 0) {
        return {};
    }
    return {mode.w, mode.h};
}

float SdlDevice::dpi() const {
    float diagonal = 0.0f;
    // The negated comparison rejects zero, negative and NaN densities alike.
    if (!video_ || SDL_GetDisplayDPI(DisplayIndex(), &diagonal, nullptr, nullptr) != 0 ||
        !(diagonal > 0.0f)) {
        return FallbackDpi;
    }
    return diagonal;
}

int SdlDevice::maxTextureSize() const {
    return reportedMaxTextureSize();
}

int SdlDevice::systemMemorySize() const {
    return SDL_GetSystemRAM();
}

std::string SdlDevice::deviceModel() const {
    return SDL_GetPlatform();
}

SystemLanguage SdlDevice::systemLanguage() const {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    SystemLanguage language = SystemLanguage::English;
    // SDL ends the list with an entry whose language is null, so an empty list keeps English. The
    // string belongs to the list and must be read before SDL_free.
    if (locales != nullptr && locales[0].language != nullptr) {
        language = SystemLanguageFromLocale(locales[0].language);
    }
    SDL_free(locales);
    return language;
}

int SdlDevice::sleepTimeout() const {
    if (video_ && !SDL_IsScreenSaverEnabled()) {
        return SleepTimeout::NeverSleep;
    }
    return SleepTimeout::SystemSetting;
}

void SdlDevice::SetSleepTimeout(int timeout) {
    if (timeout == SleepTimeout::NeverSleep) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

NetworkReachability SdlDevice::internetReachability() const {
    return NetworkReachability::NotReachable;
}

}  // namespace engine
