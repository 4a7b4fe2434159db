/*
 * Checks the mapping from locale names to SystemLanguage, the swapping of the current device, and
 * the error the Android bridge raises on a desktop build. The device is shared static state:
 * Install puts one in place and Current reads it back. Tests that touch it therefore use a fixture
 * that restores the default afterwards, so that one test's device can't leak into the next.
 */
#include "engine/device/AndroidBridge.h"
#include "engine/device/DeviceInfo.h"
#include "engine/device/HeadlessDevice.h"
#include "engine/device/SystemLanguage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using engine::DeviceInfo;
using engine::HeadlessDevice;
using engine::SystemLanguage;

TEST(SystemLanguageTest, LocaleNamesMapToTheirLanguage) {
    // Matching ignores case and stops at a separator: "JA-jp" and "en@euro" are decided by their
    // first two letters. Text with no two-letter code in front, such as "_JP" or "C", gives
    // Unknown.
    const struct {
        const char* locale;
        SystemLanguage language;
    } cases[] = {
        {"ja", SystemLanguage::Japanese},
        {"ja_JP", SystemLanguage::Japanese},
        {"JA-jp", SystemLanguage::Japanese},
        {"en_US.UTF-8", SystemLanguage::English},
        {"en@euro", SystemLanguage::English},
        {"pt-BR", SystemLanguage::Portuguese},
        {"zh-Hans-CN", SystemLanguage::Chinese},
        {"ko_KR", SystemLanguage::Korean},
        {"xx_YY", SystemLanguage::Unknown},
        {"jav", SystemLanguage::Unknown},  // a three-letter code is another language
        {"j", SystemLanguage::Unknown},
        {"C", SystemLanguage::Unknown},
        {"POSIX", SystemLanguage::Unknown},
        {"", SystemLanguage::Unknown},
        {"_JP", SystemLanguage::Unknown},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::SystemLanguageFromLocale(c.locale), c.language) << '"' << c.locale << '"';
    }
}

class DeviceInfoTest : public ::testing::Test {
protected:
    void TearDown() override { DeviceInfo::Install(nullptr); }
};

TEST_F(DeviceInfoTest, InstallingReplacesTheDeviceAndNullBringsBackTheHeadlessDefault) {
    // The installation value is compared before and after, since it must change with an Install
    // even when the device reads the same.
    const auto before = DeviceInfo::installation();
    HeadlessDevice::Values values;
    values.deviceModel = "Test phone";
    values.dpi = 441.0f;
    DeviceInfo::Install(std::make_unique<HeadlessDevice>(values));
    EXPECT_NE(DeviceInfo::installation(), before);
    EXPECT_EQ(DeviceInfo::Current().deviceModel(), "Test phone");
    EXPECT_EQ(DeviceInfo::Current().dpi(), 441.0f);

    const auto installed = DeviceInfo::installation();
    DeviceInfo::Install(nullptr);
    EXPECT_NE(DeviceInfo::installation(), installed);
    // The pointer form of dynamic_cast gives null for another type instead of throwing, so a wrong
    // default fails as an expectation.
    EXPECT_NE(dynamic_cast<HeadlessDevice*>(&DeviceInfo::Current()), nullptr);
    EXPECT_EQ(DeviceInfo::Current().deviceModel(), "Headless");
    EXPECT_EQ(DeviceInfo::Current().dpi(), 96.0f);
}

TEST_F(DeviceInfoTest, AHeadlessDeviceKeepsTheSleepTimeOutItIsGiven) {
    auto device = std::make_unique<HeadlessDevice>();
    EXPECT_EQ(device->sleepTimeout(), engine::SleepTimeout::SystemSetting);
    device->SetSleepTimeout(engine::SleepTimeout::NeverSleep);
    EXPECT_EQ(device->sleepTimeout(), engine::SleepTimeout::NeverSleep);
    // A plain number is accepted beside the named settings and comes back unchanged.
    device->SetSleepTimeout(45);
    EXPECT_EQ(device->sleepTimeout(), 45);
}

TEST_F(DeviceInfoTest, ReportedTextureSizeIsNeverNegative) {
    DeviceInfo::ReportMaxTextureSize(8192);
    EXPECT_EQ(DeviceInfo::reportedMaxTextureSize(), 8192);
    // Sent after 8192 on purpose: reading 0 shows that a negative report replaces the earlier size
    // and is not just ignored.
    DeviceInfo::ReportMaxTextureSize(-1);
    EXPECT_EQ(DeviceInfo::reportedMaxTextureSize(), 0);
}

TEST(AndroidBridgeTest, OffAndroidOpeningAClassFailsAndSaysWhy) {
    // Null selects the default bridge, whatever an earlier test installed.
    engine::AndroidBridge::Install(nullptr);
    try {
        engine::AndroidBridge::Current().OpenClass("android.os.Build$VERSION");
        // Reached when OpenClass returns normally; without it a missing exception would pass
        // unnoticed.
        FAIL() << "a desktop build opened an Android class";
    } catch (const engine::PlatformBridgeError& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr("android.os.Build$VERSION"));
        EXPECT_THAT(error.what(), ::testing::HasSubstr("only in an Android build"));
    }
}

}  // namespace
