#pragma once

#include "engine/sdk/SocialSdk.h"

namespace engine {

// A social SDK with no network behind it. Its state belongs to the current runtime, as a real
// SDK's belongs to the app's process: a fresh runtime starts uninitialised. Init completes at the
// start of the runtime's next frame, successfully, and then runs the init callback of every Init
// made before; a runtime that ends first drops them. It never hides the game. Init, ActivateApp
// and the queries need a current runtime (Runtime::Current() throws without one).
class LocalSocialSdk : public SocialSdk {
public:
    bool IsInitialized() const override;
    void Init(InitCallback onInitComplete, HideGameCallback onHideGame) override;
    void ActivateApp() override;

    // App-activation events sent in the current runtime.
    int appActivations() const;
};

}  // namespace engine
