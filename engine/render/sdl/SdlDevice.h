#pragma once

#include "engine/device/DeviceInfo.h"

namespace engine {

// The device as SDL reports it: the current mode and density of the display that shows the
// game's window (the first display without one), the largest texture side of the render
// backend's context (0 while there is none), system memory, the platform's name as the model,
// the first preferred locale's language, the screen saver as the sleep setting. Where SDL has no
// answer it falls back: 96 dpi, English, a 0 × 0 display. SDL offers no network query, so the
// internet counts as not reachable.
//
// SDL cannot set a sleep time-out in seconds: NeverSleep disables the screen saver and every other
// value hands sleeping back to the system. Holds SDL's video subsystem while it lives; without
// video (no display answered) the display queries fall back and sleep is left to the system.
class SdlDevice : public DeviceInfo {
public:
    static constexpr float FallbackDpi = 96.0f;

    SdlDevice();
    ~SdlDevice() override;
    SdlDevice(const SdlDevice&) = delete;
    SdlDevice& operator=(const SdlDevice&) = delete;

    DisplayResolution currentResolution() const override;
    float dpi() const override;
    int maxTextureSize() const override;
    int systemMemorySize() const override;
    std::string deviceModel() const override;
    SystemLanguage systemLanguage() const override;
    int sleepTimeout() const override;
    void SetSleepTimeout(int timeout) override;
    NetworkReachability internetReachability() const override;

private:
    int DisplayIndex() const;

    bool video_ = false;
};

}  // namespace engine
