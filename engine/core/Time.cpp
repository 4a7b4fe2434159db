/*
 * Holds the shared time state; its setters ignore a fixed step that is not positive and raise a
 * negative scale to zero.
 */
#include "engine/core/Time.h"

namespace engine {

Time::State Time::state_;

void Time::SetFixedDeltaTime(float seconds) {
    if (seconds > 0.0f) {
        state_.fixedDeltaTime = seconds;
    }
}

void Time::SetTimeScale(float scale) {
    state_.timeScale = scale < 0.0f ? 0.0f : scale;
}

}  // namespace engine
