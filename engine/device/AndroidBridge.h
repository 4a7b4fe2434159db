#pragma once

#include <memory>
#include <stdexcept>
#include <string_view>

namespace engine {

// A failure of the bridge to the Android platform classes; its message names the class or field
// and the reason.
class PlatformBridgeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bridge to the Android platform's Java classes: open a class by its binary name
// ("android.os.Build$VERSION"), read its static fields, release it. Every opened class must be
// released, also when a read fails. Operations throw PlatformBridgeError on failure. Off Android
// the installed bridge fails every OpenClass, saying so. Main thread only.
class AndroidBridge {
public:
    using ClassHandle = int;

    virtual ~AndroidBridge() = default;

    virtual ClassHandle OpenClass(std::string_view className) = 0;
    virtual int GetStaticInt(ClassHandle javaClass, std::string_view field) = 0;
    virtual void ReleaseClass(ClassHandle javaClass) = 0;

    // The installed bridge.
    static AndroidBridge& Current();
    // Installs `bridge`; nullptr brings back this platform's default.
    static void Install(std::unique_ptr<AndroidBridge> bridge);
};

}  // namespace engine
