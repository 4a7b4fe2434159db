#pragma once

#include "engine/core/Event.h"
#include "game/core/Singleton.h"

namespace engine {
class Component;
}

namespace game {

// The one place through which the game would show full-screen advertisements. No ad network is
// attached: a show request logs that it skips showing and completes at once, so the caller goes
// on exactly as after a watched advertisement. At start-up it brings up the social network's SDK
// (InitializeManager). The ad-network notification handlers only log; nothing calls them while no
// network is attached.
class AdManager : public Singleton<AdManager> {
public:
    // A completion callback; all of its listeners run, in the order they were added.
    using OnComplete = engine::Event<>;

    // Called once, by the start-up hook.
    void InitializeManager();
    void ResumePlugins(bool isPaused);

    // Both store the callback (replacing the previous one, also by an empty one), log, and invoke
    // it before returning. A callback may make another request; that one completes inside it.
    void ShowRewardedVideo(OnComplete callback);
    void InitInterstitial(engine::Component* caller);
    void ShowInterstitial(engine::Component* caller, OnComplete callback);

private:
    // An attached ad network delivers its notifications through this class.
    friend class AdManagerNotifications;

    // The user-segment key an ad network would read the reward mode under.
    static constexpr const char* SEGMENT_KEY_REWARD_MODE = "RewardMode";

    void InitializePlugins();
    void InitCallback();
    void OnHideGame(bool isGameShown);

    void RewardedVideoAdOpenedEvent();
    void RewardedVideoAdClosedEvent();
    void RewardedVideoAvailabilityChangedEvent(bool available);
    void RewardedVideoAdStartedEvent();
    void RewardedVideoAdEndedEvent();
    void InterstitialAdShowSucceededEvent();
    void InterstitialAdClickedEvent();
    void InterstitialAdClosedEvent();
    void InterstitialAdReadyEvent();
    void InterstitialAdOpenedEvent();

    OnComplete _callback;
    OnComplete _interstitial_callback;
};

}  // namespace game
