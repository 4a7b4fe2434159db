/*
 * Completes advertisement requests without showing anything, and brings up the social SDK. A show
 * request replaces the stored callback, logs, then runs a copy of it before returning; rewarded
 * and interstitial callbacks are held in separate fields. Start-up either activates an SDK that is
 * already initialised or begins its initialisation, whose completion leads to the same activation.
 */
#include "game/services/AdManager.h"

#include "engine/core/Log.h"
#include "engine/sdk/SocialSdk.h"

namespace game {
namespace {

using engine::Log;

// Invoked through a copy: a listener may store a new callback while the old one runs.
void Complete(const AdManager::OnComplete& callback) {
    AdManager::OnComplete running = callback;
    running.Invoke();
}

}  // namespace

void AdManager::InitializeManager() {
    InitializePlugins();
}

void AdManager::ResumePlugins(bool) {}

void AdManager::ShowRewardedVideo(OnComplete callback) {
    // Stored before it runs, so a request made from inside the callback replaces this field and
    // completes first, while the outer call goes on from its copy.
    _callback = std::move(callback);
    Log::Info("ShowRewardedVideo: skip showing rewarded video");
    Complete(_callback);
}

void AdManager::InitInterstitial(engine::Component*) {
    Log::Info("InitInterstitial");
}

void AdManager::ShowInterstitial(engine::Component*, OnComplete callback) {
    _interstitial_callback = std::move(callback);
    Log::Info("ShowInterstitial: skip showing interstitial");
    Complete(_interstitial_callback);
}

void AdManager::InitializePlugins() {
    engine::SocialSdk& sdk = engine::SocialSdk::Current();
    // An SDK that is already up needs only activation; without the early return, Init would be
    // called on it again.
    if (sdk.IsInitialized()) {
        sdk.ActivateApp();
        return;
    }
    // The SDK may finish after this service is gone (the runtime ended first).
    const engine::Ref<AdManager> self(this);
    sdk.Init(
        [self] {
            if (self) {
                self->InitCallback();
            }
        },
        [self](bool isGameShown) {
            if (self) {
                self->OnHideGame(isGameShown);
            }
        });
    Log::Info("AdManager: social SDK initialising");
}

// Handed to Init as its completion step. It takes no result, so it asks the SDK how the attempt
// ended: success leads to activation, failure is logged and not retried.
void AdManager::InitCallback() {
    engine::SocialSdk& sdk = engine::SocialSdk::Current();
    if (sdk.IsInitialized()) {
        sdk.ActivateApp();
    } else {
        Log::Info("AdManager: the social SDK failed to initialise");
    }
}

void AdManager::OnHideGame(bool) {}

void AdManager::RewardedVideoAdOpenedEvent() {
    Log::Info("RewardedVideoAdOpenedEvent");
}

void AdManager::RewardedVideoAdClosedEvent() {
    Log::Info("RewardedVideoAdClosedEvent");
}

void AdManager::RewardedVideoAvailabilityChangedEvent(bool) {}

void AdManager::RewardedVideoAdStartedEvent() {
    Log::Info("RewardedVideoAdStartedEvent");
}

void AdManager::RewardedVideoAdEndedEvent() {
    Log::Info("RewardedVideoAdEndedEvent");
}

void AdManager::InterstitialAdShowSucceededEvent() {
    Log::Format("InterstitialAdShowSucceededEvent");
}

void AdManager::InterstitialAdClickedEvent() {
    Log::Info("InterstitialAdClickedEvent");
}

void AdManager::InterstitialAdClosedEvent() {
    Log::Info("InterstitialAdClosedEvent");
    Complete(_interstitial_callback);
}

void AdManager::InterstitialAdReadyEvent() {
    Log::Info("InterstitialAdReadyEvent");
}

void AdManager::InterstitialAdOpenedEvent() {
    Log::Info("InterstitialAdOpenedEvent");
}

}  // namespace game
