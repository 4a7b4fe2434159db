/*
 * Turns the installed device's raw figures into screen measures, a screen class and settings. The
 * aspect ratio, screen class, density factor and saved sleep time-out live in static fields, and
 * the methods that touch these fields first call FollowInstalledDevice, which resets them when the
 * device has changed. The screen class feeds the texture scale, and the density factor feeds the
 * drag threshold. The other queries read the device or the Android bridge afresh on each call.
 */
#include "game/services/DeviceUtils.h"

#include "engine/core/Log.h"
#include "engine/device/AndroidBridge.h"
#include "engine/device/DeviceInfo.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiEventSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {
namespace {

using engine::Log;
using ScreenVariantType = DeviceUtils::ScreenVariantType;

// Closes what it opened when the read fails, too.
class OpenJavaClass {
public:
    OpenJavaClass(engine::AndroidBridge& bridge, const char* name)
        : bridge_(bridge), handle_(bridge.OpenClass(name)) {}
    ~OpenJavaClass() { bridge_.ReleaseClass(handle_); }
    // One object owns the handle; a copy would release the same handle a second time.
    OpenJavaClass(const OpenJavaClass&) = delete;
    OpenJavaClass& operator=(const OpenJavaClass&) = delete;

    int GetStaticInt(const char* field) { return bridge_.GetStaticInt(handle_, field); }

private:
    engine::AndroidBridge& bridge_;
    engine::AndroidBridge::ClassHandle handle_;
};

}  // namespace

const char* ToString(DeviceUtils::ScreenVariantType variant) {
    switch (variant) {
        case ScreenVariantType::LD:
            return "LD";
        case ScreenVariantType::SD:
            return "SD";
        case ScreenVariantType::HD:
            return "HD";
        case ScreenVariantType::Invalid:
            break;
    }
    return "Invalid";
}

void DeviceUtils::FollowInstalledDevice() {
    const std::uint64_t installation = engine::DeviceInfo::installation();
    if (installation == _deviceInstallation) {
        return;
    }
    // Recorded along with the reset, so the fields are cleared once per installation and later
    // calls return early. The values below mark each figure as not yet worked out.
    _deviceInstallation = installation;
    _aspectRatio = 0.0f;
    _screenVariant = ScreenVariantType::Invalid;
    _dpiFactor = -1.0f;
    _originalSleepTimeout = -1;
}

// Pixels divided by dots per inch give each side in inches, and Pythagoras gives the diagonal:
// 1080 by 1920 at 400 dpi is 2.7 by 4.8 inches, about 5.5 across, so not a tablet.
float DeviceUtils::DeviceDiagonalSizeInInches() {
    const float dpi = engine::DeviceInfo::Current().dpi();
    const float width = static_cast<float>(engine::Screen::width()) / dpi;
    const float height = static_cast<float>(engine::Screen::height()) / dpi;
    const float inches = std::sqrt(width * width + height * height);
    Log::Info(fmt::format("Getting device inches: {}", inches));
    return inches;
}

bool DeviceUtils::IsTablet() {
    return DeviceDiagonalSizeInInches() > THRESHOLD_INCH_OF_TABLET;
}

bool DeviceUtils::IsWidePhone() {
    // 2340 by 1080 gives about 2.17 and passes; 2160 by 1080 gives exactly 2 and does not.
    return GetScreenAspectRatio() > 2.0f;
}

float DeviceUtils::GetScreenAspectRatio() {
    FollowInstalledDevice();
    if (_aspectRatio > 0.0f) {
        return _aspectRatio;
    }
    _aspectRatio =
        static_cast<float>(engine::Screen::width()) / static_cast<float>(engine::Screen::height());
    Log::Info(fmt::format("AspectRatio: {}", _aspectRatio));
    return _aspectRatio;
}

DeviceUtils::ScreenVariantType DeviceUtils::GetScreenVariant() {
    FollowInstalledDevice();
    if (_screenVariant != ScreenVariantType::Invalid) {
        return _screenVariant;
    }
    const engine::DeviceInfo& device = engine::DeviceInfo::Current();
    const engine::DisplayResolution resolution = device.currentResolution();
    const int maxTexSize = device.maxTextureSize();
    Log::Format("screen w={0}, h={1}; dpi={2}, maxTexSize={3}, systemMemorySize={4}",
                resolution.width, resolution.height, device.dpi(), maxTexSize,
                device.systemMemorySize());
    // Taking the shorter side gives the same class in portrait and landscape. Both limits must
    // hold: 2560 by 1440 with a largest texture of 2048 misses HD on texture size and becomes SD.
    const int shorterSide = std::min(resolution.width, resolution.height);
    if (maxTexSize >= HD_THRESHOLD_OF_MAX_TEXTURE_SIZE &&
        shorterSide >= HD_THRESHOLD_OF_SCREEN_HEIGHT) {
        _screenVariant = ScreenVariantType::HD;
    } else if (maxTexSize >= SD_THRESHOLD_OF_MAX_TEXTURE_SIZE &&
               shorterSide >= SD_THRESHOLD_OF_SCREEN_HEIGHT) {
        _screenVariant = ScreenVariantType::SD;
    } else {
        _screenVariant = ScreenVariantType::LD;
    }
    Log::Format("deviceModel={0}", device.deviceModel());
    Log::Format("ScreenVariant = {0}", ToString(_screenVariant));
    return _screenVariant;
}

float DeviceUtils::GetScreenVariantScale() {
    switch (GetScreenVariant()) {
        case ScreenVariantType::SD:
            return 0.5f;
        case ScreenVariantType::LD:
            return 0.25f;
        default:
            return 1.0f;
    }
}

std::string DeviceUtils::GetLanguageVariant() {
    return engine::DeviceInfo::Current().systemLanguage() == engine::SystemLanguage::Japanese
               ? "jp"
               : "en";
}

int DeviceUtils::GetSDKInt() {
    // The value is read before this local is destroyed, so the class is released after the read on
    // return and on an exception alike.
    OpenJavaClass version(engine::AndroidBridge::Current(), "android.os.Build$VERSION");
    return version.GetStaticInt("SDK_INT");
}

void DeviceUtils::OptimizePixelDragThreshold() {
    engine::UiEventSystem* eventSystem = engine::UiEventSystem::Find();
    if (eventSystem == nullptr) {
        return;
    }
    const int threshold = eventSystem->pixelDragThreshold();
    // With a threshold of 10, 480 dpi gives a factor of 3 and a new threshold of 30; 120 dpi gives
    // 7.5, and the maximum below keeps 10.
    const float scaled = static_cast<float>(threshold) * DpiFactor();
    // Only a finite product has an integer part to take.
    if (std::isfinite(scaled) && scaled < static_cast<float>(std::numeric_limits<int>::max())) {
        eventSystem->SetPixelDragThreshold(std::max(threshold, static_cast<int>(scaled)));
    }
}

float DeviceUtils::DpiFactor() {
    FollowInstalledDevice();
    // Negative means not worked out, because 0 is a valid result for a device reporting 0 dpi.
    if (_dpiFactor < 0.0f) {
        _dpiFactor = engine::DeviceInfo::Current().dpi() / 160.0f;
    }
    return _dpiFactor;
}

void DeviceUtils::SetNeverSleep() {
    // Must come before the save: otherwise the first check after a device change would wipe the
    // time-out just stored.
    FollowInstalledDevice();
    engine::DeviceInfo& device = engine::DeviceInfo::Current();
    _originalSleepTimeout = device.sleepTimeout();
    device.SetSleepTimeout(engine::SleepTimeout::NeverSleep);
}

void DeviceUtils::RestoreSleepSetting() {
    // If another device was installed since the save, this drops the earlier device's time-out and
    // -1 is applied instead.
    FollowInstalledDevice();
    engine::DeviceInfo::Current().SetSleepTimeout(_originalSleepTimeout);
}

bool DeviceUtils::IsOffline() {
    return engine::DeviceInfo::Current().internetReachability() ==
           engine::NetworkReachability::NotReachable;
}

}  // namespace game
