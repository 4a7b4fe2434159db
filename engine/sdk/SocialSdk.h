#pragma once

#include <functional>
#include <memory>

namespace engine {

// The social network's SDK as the game uses it: initialise once, then send the app-activation
// event. Initialisation finishes later and reports through its callback, which runs on the main
// thread; whether it succeeded is IsInitialized() at that point. The show/hide-game callback is
// for an SDK that covers the game with its own screens. The installed SDK is the local one unless
// a platform installs a real one behind this interface.
class SocialSdk {
public:
    using InitCallback = std::function<void()>;
    using HideGameCallback = std::function<void(bool isGameShown)>;

    virtual ~SocialSdk() = default;

    virtual bool IsInitialized() const = 0;
    // Starts initialising, without an authentication response; returns at once.
    virtual void Init(InitCallback onInitComplete, HideGameCallback onHideGame) = 0;
    virtual void ActivateApp() = 0;

    // The installed SDK.
    static SocialSdk& Current();
    // Installs `sdk`; nullptr brings back the local one. References from Current() stay valid
    // until the next Install.
    static void Install(std::unique_ptr<SocialSdk> sdk);
};

}  // namespace engine
