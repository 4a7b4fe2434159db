#pragma once

#include "engine/device/DeviceInfo.h"

#include <string>
#include <utility>

namespace engine {

// A device described by fixed values: the default when no platform device is installed (a
// standard portrait phone at the Screen's default density, offline), and the stand-in that tests
// fill with the values they need. Values may be changed while it is installed; the sleep time-out
// also changes through SetSleepTimeout, as on a real device.
class HeadlessDevice : public DeviceInfo {
public:
    struct Values {
        DisplayResolution resolution{1080, 1920};
        float dpi = 96.0f;
        int maxTextureSize = 4096;
        int systemMemorySize = 4096;
        std::string deviceModel = "Headless";
        SystemLanguage systemLanguage = SystemLanguage::English;
        int sleepTimeout = SleepTimeout::SystemSetting;
        NetworkReachability internetReachability = NetworkReachability::NotReachable;
    };

    HeadlessDevice() = default;
    explicit HeadlessDevice(Values values) : values_(std::move(values)) {}

    Values& values() { return values_; }

    DisplayResolution currentResolution() const override { return values_.resolution; }
    float dpi() const override { return values_.dpi; }
    int maxTextureSize() const override { return values_.maxTextureSize; }
    int systemMemorySize() const override { return values_.systemMemorySize; }
    std::string deviceModel() const override { return values_.deviceModel; }
    SystemLanguage systemLanguage() const override { return values_.systemLanguage; }
    int sleepTimeout() const override { return values_.sleepTimeout; }
    void SetSleepTimeout(int timeout) override { values_.sleepTimeout = timeout; }
    NetworkReachability internetReachability() const override {
        return values_.internetReachability;
    }

private:
    Values values_;
};

}  // namespace engine
