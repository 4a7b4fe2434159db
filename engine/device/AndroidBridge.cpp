/*
 * Holds the process's one AndroidBridge and supplies a fallback whose open and read operations
 * throw PlatformBridgeError. Current creates the fallback when nothing is installed; Install
 * destroys the bridge it replaces, which ends references obtained earlier.
 */
#include "engine/device/AndroidBridge.h"

#include <string>
#include <utility>

namespace engine {
namespace {

// No Java VM runs beside a desktop build, so there is nothing to open.
class NoAndroidBridge : public AndroidBridge {
public:
    ClassHandle OpenClass(std::string_view className) override {
        throw PlatformBridgeError("cannot open the Java class " + std::string(className) +
                                  ": the Android platform classes exist only in an Android build");
    }
    int GetStaticInt(ClassHandle, std::string_view field) override {
        throw PlatformBridgeError("cannot read " + std::string(field) +
                                  ": no Android class is open");
    }
    // OpenClass never returns a handle here, so there is nothing to release.
    void ReleaseClass(ClassHandle) override {}
};

// A function-local static is built at first use, whatever the order in which other files' statics
// start.
std::unique_ptr<AndroidBridge>& Installed() {
    static std::unique_ptr<AndroidBridge> bridge;
    return bridge;
}

}  // namespace

AndroidBridge& AndroidBridge::Current() {
    if (!Installed()) {
        Installed() = std::make_unique<NoAndroidBridge>();
    }
    return *Installed();
}

void AndroidBridge::Install(std::unique_ptr<AndroidBridge> bridge) {
    Installed() = std::move(bridge);
}

}  // namespace engine
