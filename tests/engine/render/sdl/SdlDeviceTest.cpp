/*
 * Checks what the SDL device reports about language, display, sleep and texture size, with and
 * without a working video driver. SDL takes its settings from environment variables, so each test
 * sets them through a scoped guard before it creates the device, and the guard puts the old values
 * back at the end. An unknown driver name keeps video from starting, while the offscreen driver
 * gives a display without a screen.
 */
#include "engine/render/sdl/SdlDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::SdlDevice;
using engine::SystemLanguage;

// Sets (or, with nullptr, removes) an environment variable for the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            // Copied into a string, because a later setenv or unsetenv may invalidate the pointer
            // that getenv returned.
            old_ = old;
        }
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    // A copy would restore the variable a second time, possibly after another guard had changed
    // it.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the guard; string literals do.
    const char* name_;
    // Empty means the variable was not set, which differs from being set to an empty string.
    std::optional<std::string> old_;
};

// SDL reads LANG before LANGUAGE.
TEST(SdlDeviceTest, TheLanguageIsThePreferredLocalesFirstWithEnglishWhenThereIsNone) {
    const struct {
        const char* lang;      // LANG
        const char* language;  // LANGUAGE
        SystemLanguage expected;
    } cases[] = {
        {"ja_JP.UTF-8", nullptr, SystemLanguage::Japanese},
        {"en_US.UTF-8", "ja_JP", SystemLanguage::English},
        {nullptr, "fr_FR:en_GB", SystemLanguage::French},
        {"de_DE.UTF-8", nullptr, SystemLanguage::German},
        {"C", nullptr, SystemLanguage::English},
        {nullptr, nullptr, SystemLanguage::English},
    };
    // Removed so that the machine's own locale settings cannot influence the cases.
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv messages("LC_MESSAGES", nullptr);
    ScopedEnv driver("SDL_VIDEODRIVER", "no-such-driver");
    // One device serves all cases, so the language has to be read from the environment on each
    // call, not kept from construction.
    const SdlDevice device;
    for (const auto& c : cases) {
        ScopedEnv lang("LANG", c.lang);
        ScopedEnv language("LANGUAGE", c.language);
        EXPECT_EQ(device.systemLanguage(), c.expected)
            << "LANG=" << (c.lang ? c.lang : "(unset)")
            << " LANGUAGE=" << (c.language ? c.language : "(unset)");
    }
}

TEST(SdlDeviceTest, WithoutVideoTheDisplayFallsBackAndSleepIsLeftToTheSystem) {
    ScopedEnv driver("SDL_VIDEODRIVER", "no-such-driver");
    SdlDevice device;
    EXPECT_EQ(device.dpi(), SdlDevice::FallbackDpi);
    EXPECT_EQ(device.currentResolution().width, 0);
    EXPECT_EQ(device.currentResolution().height, 0);
    // Without video the request has no effect, and reading it back must say so.
    device.SetSleepTimeout(engine::SleepTimeout::NeverSleep);
    EXPECT_EQ(device.sleepTimeout(), engine::SleepTimeout::SystemSetting);
    EXPECT_GT(device.systemMemorySize(), 0);
    EXPECT_FALSE(device.deviceModel().empty());
    EXPECT_EQ(device.internetReachability(), engine::NetworkReachability::NotReachable);
}

TEST(SdlDeviceTest, NeverSleepTurnsTheScreenSaverOffAndAnyOtherTimeOutBackOn) {
    ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    SdlDevice device;
    ASSERT_GT(device.currentResolution().width, 0) << "SDL's offscreen video did not start";
    // Each pair holds the value set and the value read back. The last step follows NeverSleep, so
    // SystemSetting there cannot be left over from the step before.
    const std::pair<int, int> steps[] = {
        {engine::SleepTimeout::NeverSleep, engine::SleepTimeout::NeverSleep},
        {engine::SleepTimeout::SystemSetting, engine::SleepTimeout::SystemSetting},
        {engine::SleepTimeout::NeverSleep, engine::SleepTimeout::NeverSleep},
        // SDL cannot set seconds: the system's own setting applies.
        {30, engine::SleepTimeout::SystemSetting},
    };
    for (const auto& [set, read] : steps) {
        device.SetSleepTimeout(set);
        EXPECT_EQ(device.sleepTimeout(), read) << "after setting " << set;
    }
}

TEST(SdlDeviceTest, TheLargestTextureSideIsWhatTheRenderBackendReported) {
    ScopedEnv driver("SDL_VIDEODRIVER", "no-such-driver");
    const SdlDevice device;
    // Reported through the class after the device exists, so the device must look the value up
    // when asked. The zero reported below also replaces this value for later tests.
    engine::DeviceInfo::ReportMaxTextureSize(16384);
    EXPECT_EQ(device.maxTextureSize(), 16384);
    engine::DeviceInfo::ReportMaxTextureSize(0);
    EXPECT_EQ(device.maxTextureSize(), 0);
}

}  // namespace
