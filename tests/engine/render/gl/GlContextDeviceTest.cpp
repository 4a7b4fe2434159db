/*
 * Checks that the device reports the largest texture side of a living GL context, and 0 once that
 * context is destroyed.
 */
#include "engine/device/DeviceInfo.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/sdl/SdlDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(GlContextDeviceTest, TheDeviceKnowsTheContextsLargestTextureSideWhileItLives) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Clears any earlier report, so the size read below must come from the context created here.
    engine::DeviceInfo::ReportMaxTextureSize(0);
    std::string error;
    auto context = engine::gl::GlContext::Create(error);
    if (!context) {
        // On CI a missing context fails the test instead of skipping it.
        if (std::getenv("CI")) {
            FAIL() << "no OpenGL context: " << error;
        }
        GTEST_SKIP() << "no OpenGL context: " << error;
    }
    const engine::SdlDevice device;
    // Every OpenGL 3.3 (and ES 3.0) driver takes at least 2048.
    EXPECT_GE(engine::DeviceInfo::reportedMaxTextureSize(), 2048);
    EXPECT_EQ(device.maxTextureSize(), engine::DeviceInfo::reportedMaxTextureSize());

    context.reset();
    EXPECT_EQ(device.maxTextureSize(), 0);
}

}  // namespace
