#pragma once

#include <cstdint>
#include <string>

namespace game {

// Profiles the device the game runs on: screen diagonal and the tablet test, aspect ratio, a
// three-level screen class with its texture scale, a density factor and the drag threshold it
// scales, the language, the Android API level, reachability, and keeping the screen awake. The
// screen size is the game's Screen; everything else comes from the installed engine::DeviceInfo.
//
// The aspect ratio, the screen class and the density factor are worked out on first query and
// then kept (a later change of orientation or resolution does not reach them), until another
// device is installed; repeated queries cost a field read. The diagonal is worked out and logged
// at every call. Main thread only.
class DeviceUtils {
public:
    enum class ScreenVariantType { Invalid = 0, LD = 1, SD = 2, HD = 3 };

    static constexpr int HD_THRESHOLD_OF_SCREEN_HEIGHT = 1440;
    static constexpr int HD_THRESHOLD_OF_MAX_TEXTURE_SIZE = 4096;
    static constexpr int SD_THRESHOLD_OF_SCREEN_HEIGHT = 720;
    static constexpr int SD_THRESHOLD_OF_MAX_TEXTURE_SIZE = 2048;
    // Declared with the other thresholds; the screen class does not consult it.
    static constexpr int SD_THRESHOLD_OF_MIN_MEMORY_SIZE = 1800;

    // Logs "Getting device inches: <inches>". A dpi of 0 gives infinity.
    static float DeviceDiagonalSizeInInches();
    // Diagonal strictly above 6.5 inches.
    static bool IsTablet();
    // Aspect ratio strictly above 2.
    static bool IsWidePhone();
    // Screen width / height (below 1 in portrait); logs "AspectRatio: <ratio>" when worked out.
    static float GetScreenAspectRatio();
    // HD with a largest texture side of at least 4096 and a shorter display side of at least
    // 1440 pixels, else SD with at least 2048 and 720, else LD. Logs the device's figures, its
    // model and the class when worked out. Never Invalid.
    static ScreenVariantType GetScreenVariant();
    // The texture scale of the screen class: LD 0.25, SD 0.5, HD 1.
    static float GetScreenVariantScale();
    // "jp" for Japanese, "en" for every other language.
    static std::string GetLanguageVariant();
    // The Android API level, read through the Android bridge; its PlatformBridgeError passes
    // through (always, off Android), after the class it opened has been released.
    static int GetSDKInt();
    // Raises the UI event system's drag threshold by the density factor; never lowers it. Does
    // nothing without a UI event system (no runtime).
    static void OptimizePixelDragThreshold();
    // Dots per inch / 160; 0 for a device that reports 0 dpi.
    static float DpiFactor();
    // Saves the sleep time-out, then keeps the screen from sleeping.
    static void SetNeverSleep();
    // Puts back the time-out saved by the latest SetNeverSleep; never sleep when none was saved.
    static void RestoreSleepSetting();
    // True when the internet is not reachable.
    static bool IsOffline();

private:
    static constexpr float THRESHOLD_INCH_OF_TABLET = 6.5f;

    // Forgets what was learnt about an earlier device.
    static void FollowInstalledDevice();

    static inline float _aspectRatio = 0.0f;
    static inline ScreenVariantType _screenVariant = ScreenVariantType::Invalid;
    static inline float _dpiFactor = -1.0f;
    static inline int _originalSleepTimeout = -1;
    static inline std::uint64_t _deviceInstallation = 0;
};

const char* ToString(DeviceUtils::ScreenVariantType variant);

}  // namespace game
