#pragma once

#include "engine/core/Runtime.h"

namespace engine {

// The runtime's UI event system: screen-space elements of the overlay that take pointer presses.
// Made on first use through Runtime::Module; registers no frame system of its own.
class UiEventSystem : public RuntimeModule {
public:
    explicit UiEventSystem(Runtime&) {}
    UiEventSystem(const UiEventSystem&) = delete;
    UiEventSystem& operator=(const UiEventSystem&) = delete;

    // The current runtime's event system, or none without a runtime.
    static UiEventSystem* Find();

    // How far, in Screen pixels, a pointer moves while pressed before the press counts as a drag.
    int pixelDragThreshold() const { return pixelDragThreshold_; }
    void SetPixelDragThreshold(int pixels) { pixelDragThreshold_ = pixels < 0 ? 0 : pixels; }

private:
    int pixelDragThreshold_ = 10;
};

}  // namespace engine
