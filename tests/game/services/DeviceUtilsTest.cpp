/*
 * Checks the device profile: screen class, aspect ratio, diagonal, drag threshold, language,
 * network state, sleep time-out and Android API level. A test installs a device with chosen
 * values, calls DeviceUtils and compares the result, often together with the log. Some results are
 * kept for as long as a device stays installed and others are worked out at each call, so tests
 * either change the installed device in place to show which is which, or install a new one to
 * start afresh. The sleep and API tests use journalling fakes to check the order of calls.
 */
#include "game/services/DeviceUtils.h"

#include "engine/device/AndroidBridge.h"
#include "engine/device/HeadlessDevice.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiEventSystem.h"
#include "support/Recorder.h"
#include "support/TestContext.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using game::DeviceUtils;
using Variant = game::DeviceUtils::ScreenVariantType;
using engine::HeadlessDevice;
using testing_support::Journal;
using testing_support::TestContext;

// Each test profiles a device of its own; the profile's caches follow the installed device.
class DeviceUtilsTest : public ::testing::Test {
protected:
    // Removes both replacements, so a test that installs no bridge does not inherit one from an
    // earlier test.
    void TearDown() override {
        engine::DeviceInfo::Install(nullptr);
        engine::AndroidBridge::Install(nullptr);
    }

    // DeviceInfo owns the device, so the returned reference holds only until the next Install. The
    // values are taken by copy, which lets a test pass the installed device's own values: they are
    // copied before that device is replaced.
    HeadlessDevice& Install(HeadlessDevice::Values values = {}) {
        auto device = std::make_unique<HeadlessDevice>(std::move(values));
        HeadlessDevice& installed = *device;
        engine::DeviceInfo::Install(std::move(device));
        return installed;
    }

    TestContext context_;
};

// Both sides must reach a class's threshold: 1440 pixels and 4096 texels for HD, 720 and 2048 for
// SD, and anything less is LD. For example, 1440 x 3040 with 2048 texels passes HD on pixels but
// fails on textures, then meets both SD limits.
TEST_F(DeviceUtilsTest, ScreenClassNeedsBothTheTextureSideAndTheShorterDisplaySide) {
    const struct {
        int width;
        int height;
        int maxTextureSize;
        Variant variant;
        float scale;
    } cases[] = {
        {1080, 2340, 4096, Variant::SD, 0.5f},  // shorter side below 1440
        {1440, 3040, 8192, Variant::HD, 1.0f},
        {1440, 3040, 2048, Variant::SD, 0.5f},  // texture side below 4096
        {720, 1280, 2048, Variant::SD, 0.5f},
        {720, 1280, 1024, Variant::LD, 0.25f},
        {1440, 2560, 4096, Variant::HD, 1.0f},  // both thresholds met exactly
        {1439, 2560, 4096, Variant::SD, 0.5f},
        {1440, 2560, 4095, Variant::SD, 0.5f},
        {719, 1280, 2048, Variant::LD, 0.25f},
        {720, 1280, 2047, Variant::LD, 0.25f},
        {3040, 1440, 8192, Variant::HD, 1.0f},  // landscape: the height is the shorter side
        {0, 0, 0, Variant::LD, 0.25f},          // a device that reports nothing
    };
    for (const auto& c : cases) {
        HeadlessDevice::Values values;
        values.resolution = {c.width, c.height};
        values.maxTextureSize = c.maxTextureSize;
        values.systemMemorySize = 512;  // below the memory threshold, which takes no part
        // A new device for each row, since the class is kept per device and the first row's SD
        // would otherwise answer for all of them.
        Install(values);
        EXPECT_EQ(DeviceUtils::GetScreenVariant(), c.variant)
            << c.width << " x " << c.height << ", textures up to " << c.maxTextureSize;
        // Exact comparison is fine because 1, 0.5 and 0.25 have exact float representations.
        EXPECT_EQ(DeviceUtils::GetScreenVariantScale(), c.scale);
    }
}

TEST_F(DeviceUtilsTest, ScreenClassIsWorkedOutAndLoggedOnceThenKept) {
    HeadlessDevice::Values values;
    values.resolution = {1440, 3040};
    values.dpi = 550.5f;
    values.maxTextureSize = 8192;
    values.systemMemorySize = 7680;
    values.deviceModel = "Test Phone 7";
    HeadlessDevice& device = Install(values);
    context_.log().Clear();

    EXPECT_EQ(DeviceUtils::GetScreenVariant(), Variant::HD);
    // The first question writes these three lines in this order: measurements, model, result.
    EXPECT_EQ(context_.log().texts(),
              (std::vector<std::string>{
                  "screen w=1440, h=3040; dpi=550.5, maxTexSize=8192, systemMemorySize=7680",
                  "deviceModel=Test Phone 7", "ScreenVariant = HD"}));

    context_.log().Clear();
    // These values would give LD if they were read again, so a repeated HD shows that the kept
    // answer is used.
    device.values().maxTextureSize = 1024;
    device.values().resolution = {480, 800};
    EXPECT_EQ(DeviceUtils::GetScreenVariant(), Variant::HD);
    EXPECT_EQ(DeviceUtils::GetScreenVariantScale(), 1.0f);
    EXPECT_TRUE(context_.log().texts().empty());

    // Another device is profiled afresh.
    Install(device.values());
    // The new device carries the changed values, 480 x 800 and 1024, which miss both SD
    // thresholds.
    EXPECT_EQ(DeviceUtils::GetScreenVariant(), Variant::LD);
    EXPECT_THAT(context_.log().texts(), ::testing::Contains("ScreenVariant = LD"));
}

TEST_F(DeviceUtilsTest, AspectRatioIsWidthOverHeightLoggedOnceAndKept) {
    Install();
    engine::Screen::SetResolution(1080, 2400);
    context_.log().Clear();
    // 1080 / 2400 = 0.45.
    EXPECT_FLOAT_EQ(DeviceUtils::GetScreenAspectRatio(), 0.45f);
    EXPECT_EQ(context_.log().texts(), (std::vector<std::string>{"AspectRatio: 0.45"}));

    // Turned round, the ratio would be about 2.22 and count as wide. IsWidePhone still says no, so
    // it uses the kept ratio too.
    engine::Screen::SetResolution(2400, 1080);
    EXPECT_FLOAT_EQ(DeviceUtils::GetScreenAspectRatio(), 0.45f);
    EXPECT_FALSE(DeviceUtils::IsWidePhone());
    EXPECT_EQ(context_.log().texts().size(), 1u);
}

// Wide means an aspect ratio above 2, and tablet a diagonal above 6.5 inches, with the limits
// themselves excluded. At 100 dpi, 250 x 600 is 2.5 by 6 inches and sqrt(6.25 + 36) = 6.5, so it
// is no tablet, while 252 pixels give about 6.51 and it is one.
TEST_F(DeviceUtilsTest, WideAndTabletTestsAreStrict) {
    const struct {
        int width;
        int height;
        float dpi;
        bool wide;
        bool tablet;
    } cases[] = {
        {2000, 1000, 400.0f, false, false},  // aspect exactly 2
        {2001, 1000, 400.0f, true, false},
        {250, 600, 100.0f, false, false},  // 2.5 by 6 inches: a diagonal of exactly 6.5
        {252, 600, 100.0f, false, true},
        {1080, 1920, 0.0f, false, true},  // no dpi: an infinite diagonal
    };
    for (const auto& c : cases) {
        HeadlessDevice::Values values;
        values.dpi = c.dpi;
        // Clears the kept aspect ratio. Without it, the second row would still see the ratio of 2
        // from the first and not be wide.
        Install(values);
        engine::Screen::SetResolution(c.width, c.height);
        EXPECT_EQ(DeviceUtils::IsWidePhone(), c.wide) << c.width << " x " << c.height;
        EXPECT_EQ(DeviceUtils::IsTablet(), c.tablet)
            << c.width << " x " << c.height << " at " << c.dpi << " dpi";
    }
}

TEST_F(DeviceUtilsTest, DiagonalIsWorkedOutAndLoggedAtEveryCall) {
    HeadlessDevice& device = Install();
    device.values().dpi = 160.0f;
    engine::Screen::SetResolution(1080, 1920);
    context_.log().Clear();
    const float inches = DeviceUtils::DeviceDiagonalSizeInInches();
    // At 160 dpi, 1080 and 1920 pixels are 6.75 and 12 inches, a diagonal of about 13.77.
    EXPECT_FLOAT_EQ(inches, std::sqrt(6.75f * 6.75f + 12.0f * 12.0f));
    device.values().dpi = 320.0f;
    // Doubling the dpi halves the inches, which shows that the dpi is read anew and nothing is
    // kept.
    EXPECT_FLOAT_EQ(DeviceUtils::DeviceDiagonalSizeInInches(), inches / 2.0f);
    const auto lines = context_.log().texts();
    ASSERT_EQ(lines.size(), 2u);
    // Formatted from the computed float, so the expected text matches to the last digit without
    // being spelled out.
    EXPECT_EQ(lines[0], "Getting device inches: " + fmt::format("{}", inches));
    EXPECT_EQ(lines[1], "Getting device inches: " + fmt::format("{}", inches / 2.0f));

    device.values().dpi = 0.0f;
    // Floating-point division by a zero dpi gives infinity, and the result is passed on as it is.
    EXPECT_EQ(DeviceUtils::DeviceDiagonalSizeInInches(), std::numeric_limits<float>::infinity());
}

// The factor is dpi / 160, and the new threshold is the larger of the old one and the product cut
// to an integer. 480 dpi gives 3 and 10 becomes 30; 200 dpi gives 1.25 and 12.5 becomes 12; 80 dpi
// would give 5, so 10 stays.
TEST_F(DeviceUtilsTest, DragThresholdGrowsByTheDpiFactorAndNeverShrinks) {
    const struct {
        float dpi;
        int threshold;
        int raised;
    } cases[] = {
        {480.0f, 10, 30}, {200.0f, 10, 12},  // 12.5 pixels: the integer part
        {80.0f, 10, 10},                     // a factor below 1 leaves it
        {0.0f, 10, 10},   {160.0f, 7, 7},   {480.0f, 0, 0},
    };
    for (const auto& c : cases) {
        HeadlessDevice::Values values;
        values.dpi = c.dpi;
        // The factor is kept per device, so each row needs a device of its own.
        Install(values);
        engine::UiEventSystem* eventSystem = engine::UiEventSystem::Find();
        // Stops the test here, because the lines below use the pointer.
        ASSERT_NE(eventSystem, nullptr);
        // Set for every row, because the event system outlives the device and still holds the
        // value raised by the row before.
        eventSystem->SetPixelDragThreshold(c.threshold);
        DeviceUtils::OptimizePixelDragThreshold();
        EXPECT_EQ(eventSystem->pixelDragThreshold(), c.raised)
            << c.threshold << " pixels at " << c.dpi << " dpi";
    }
}

// Zero is a valid kept factor and not a sign that nothing has been worked out. If it were taken
// for one, the second call would read 480 dpi and return 3.
TEST_F(DeviceUtilsTest, DpiFactorIsKeptOnceWorkedOutAlsoWhenItIsZero) {
    HeadlessDevice& device = Install();
    device.values().dpi = 0.0f;
    EXPECT_EQ(DeviceUtils::DpiFactor(), 0.0f);
    device.values().dpi = 480.0f;
    EXPECT_EQ(DeviceUtils::DpiFactor(), 0.0f);
    engine::UiEventSystem::Find()->SetPixelDragThreshold(10);
    DeviceUtils::OptimizePixelDragThreshold();
    // With the kept factor of 0 the product is 0, below the current 10, so the threshold stays.
    EXPECT_EQ(engine::UiEventSystem::Find()->pixelDragThreshold(), 10);

    Install(device.values());
    // The new device has 480 dpi and no kept factor, so 480 / 160 = 3.
    EXPECT_EQ(DeviceUtils::DpiFactor(), 3.0f);
}

TEST_F(DeviceUtilsTest, OnlyJapaneseGivesTheJapaneseVariant) {
    const struct {
        engine::SystemLanguage language;
        const char* variant;
    } cases[] = {
        {engine::SystemLanguage::Japanese, "jp"},
        {engine::SystemLanguage::English, "en"},
        {engine::SystemLanguage::Korean, "en"},
        {engine::SystemLanguage::Unknown, "en"},
    };
    HeadlessDevice& device = Install();
    for (const auto& c : cases) {
        // One device serves all rows, which works only because the language is read at each call.
        device.values().systemLanguage = c.language;
        EXPECT_EQ(DeviceUtils::GetLanguageVariant(), c.variant);
    }
}

TEST_F(DeviceUtilsTest, OfflineMeansTheInternetIsNotReachable) {
    using engine::NetworkReachability;
    HeadlessDevice& device = Install();
    device.values().internetReachability = NetworkReachability::NotReachable;
    EXPECT_TRUE(DeviceUtils::IsOffline());
    // Mobile data and a local network both count as online, and the change is seen without a new
    // device.
    device.values().internetReachability = NetworkReachability::ReachableViaCarrierDataNetwork;
    EXPECT_FALSE(DeviceUtils::IsOffline());
    device.values().internetReachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    EXPECT_FALSE(DeviceUtils::IsOffline());
}

// Writes each read and write of the sleep time-out to the journal.
class JournalingDevice : public HeadlessDevice {
public:
    JournalingDevice(Journal& journal, int timeout) : journal_(journal) {
        // Set through values() and not SetSleepTimeout, so that the starting value leaves no
        // journal entry.
        values().sleepTimeout = timeout;
    }
    int sleepTimeout() const override {
        // The base class is named explicitly, since an unqualified call would come back to this
        // override without end.
        journal_.Add("read " + std::to_string(HeadlessDevice::sleepTimeout()));
        return HeadlessDevice::sleepTimeout();
    }
    void SetSleepTimeout(int timeout) override {
        // Noted before the value is applied, so the journal shows the calls in the order they
        // arrive.
        journal_.Add("set " + std::to_string(timeout));
        HeadlessDevice::SetSleepTimeout(timeout);
    }

private:
    Journal& journal_;
};

TEST_F(DeviceUtilsTest, NeverSleepSavesTheTimeOutBeforeSettingItAndRestorePutsItBack) {
    Journal journal;
    engine::DeviceInfo::Install(std::make_unique<JournalingDevice>(journal, 30));
    DeviceUtils::SetNeverSleep();
    DeviceUtils::RestoreSleepSetting();
    // The read has to come first: after "set -1" the original 30 could no longer be found out.
    EXPECT_EQ(journal.entries(), (std::vector<std::string>{"read 30", "set -1", "set 30"}));

    journal.Clear();
    DeviceUtils::SetNeverSleep();
    DeviceUtils::SetNeverSleep();
    // There is one saved value, not one per call. The second SetNeverSleep reads -1 and overwrites
    // the saved 30, so a single restore cannot bring 30 back.
    DeviceUtils::RestoreSleepSetting();
    // The second call saved the never-sleep of the first.
    EXPECT_EQ(journal.entries(),
              (std::vector<std::string>{"read 30", "set -1", "read -1", "set -1", "set -1"}));
    // Asked after the journal has been compared, because this read adds an entry of its own.
    EXPECT_EQ(engine::DeviceInfo::Current().sleepTimeout(), engine::SleepTimeout::NeverSleep);
}

TEST_F(DeviceUtilsTest, RestoringBeforeAnySaveMeansNeverSleep) {
    Journal journal;
    engine::DeviceInfo::Install(std::make_unique<JournalingDevice>(journal, 45));
    DeviceUtils::RestoreSleepSetting();
    // Nothing was saved, so restore writes never-sleep without reading the 45 the device holds.
    EXPECT_EQ(journal.entries(), (std::vector<std::string>{"set -1"}));
}

// Answers from a table of classes and fields, journalling each call; a read of a missing field
// fails as the platform would.
class FakeBridge : public engine::AndroidBridge {
public:
    explicit FakeBridge(Journal& journal) : journal_(journal) {}
    ClassHandle OpenClass(std::string_view className) override {
        journal_.Add("open " + std::string(className));
        // A fixed handle, so the journal can show that the class opened is the one read and
        // released.
        return 7;
    }
    int GetStaticInt(ClassHandle javaClass, std::string_view field) override {
        // Journalled before the possible throw, so a failed read leaves the same entry as a
        // successful one.
        journal_.Add("read " + std::string(field) + " of " + std::to_string(javaClass));
        if (!sdkInt) {
            throw engine::PlatformBridgeError("no field " + std::string(field));
        }
        return *sdkInt;
    }
    void ReleaseClass(ClassHandle javaClass) override {
        journal_.Add("release " + std::to_string(javaClass));
    }
    // Empty means the field is missing, and GetStaticInt then throws.
    std::optional<int> sdkInt;

private:
    Journal& journal_;
};

TEST_F(DeviceUtilsTest, ApiLevelIsReadFromTheVersionClassWhichIsAlwaysReleased) {
    Journal journal;
    auto bridge = std::make_unique<FakeBridge>(journal);
    FakeBridge& fake = *bridge;
    engine::AndroidBridge::Install(std::move(bridge));

    fake.sdkInt = 34;
    EXPECT_EQ(DeviceUtils::GetSDKInt(), 34);
    // The same three calls are expected whether the read succeeds or throws, so the release must
    // also happen while the exception is on its way out.
    const std::vector<std::string> calls{"open android.os.Build$VERSION", "read SDK_INT of 7",
                                         "release 7"};
    EXPECT_EQ(journal.entries(), calls);

    journal.Clear();
    fake.sdkInt.reset();
    EXPECT_THROW(DeviceUtils::GetSDKInt(), engine::PlatformBridgeError);
    EXPECT_EQ(journal.entries(), calls) << "released after the failed read";
}

// No bridge is installed here, so the default one answers. Its error must reach the caller and
// name the class that was asked for.
TEST_F(DeviceUtilsTest, OffAndroidTheApiLevelFailsWithTheReason) {
    EXPECT_THAT([] { DeviceUtils::GetSDKInt(); },
                ::testing::ThrowsMessage<engine::PlatformBridgeError>(
                    ::testing::HasSubstr("android.os.Build$VERSION")));
}

}  // namespace
