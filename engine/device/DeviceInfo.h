#pragma once

#include "engine/device/SystemLanguage.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// How the device reaches the internet. Carrier data and a local network both count as online.
enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork,
};

// Screen sleep time-outs are seconds of inactivity, or one of these.
struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

// Pixels of the display's current mode: the whole display, not the game's window.
struct DisplayResolution {
    int width = 0;
    int height = 0;
};

// What the device the game runs on reports about itself: its display, graphics limit, memory,
// model, language, screen sleep and network. The game's own surface (its size in pixels) is the
// Screen, not this. One device is installed per process: headless by default, the SDL one in the
// window game, a HeadlessDevice with chosen values in tests. Queries are cheap enough to call
// per frame but not meant for it; main thread only.
class DeviceInfo {
public:
    virtual ~DeviceInfo() = default;

    virtual DisplayResolution currentResolution() const = 0;
    // Dots per inch of the display; 0 when the device reports none.
    virtual float dpi() const = 0;
    // Largest texture side in pixels the graphics device takes.
    virtual int maxTextureSize() const = 0;
    // Megabytes of system memory.
    virtual int systemMemorySize() const = 0;
    virtual std::string deviceModel() const = 0;
    virtual SystemLanguage systemLanguage() const = 0;
    // Seconds, or a SleepTimeout value.
    virtual int sleepTimeout() const = 0;
    virtual void SetSleepTimeout(int timeout) = 0;
    virtual NetworkReachability internetReachability() const = 0;

    // The installed device.
    static DeviceInfo& Current();
    // Installs `device`; nullptr brings back the headless default. References from Current()
    // stay valid until the next Install.
    static void Install(std::unique_ptr<DeviceInfo> device);
    // Changes with every Install, so that what was learnt about one device is not kept for the
    // next.
    static std::uint64_t installation();

    // The render backend reports here the largest texture side of the graphics context it holds,
    // and 0 when it lets the context go; devices that ask the graphics device read it back.
    static void ReportMaxTextureSize(int pixels);
    static int reportedMaxTextureSize();
};

}  // namespace engine
