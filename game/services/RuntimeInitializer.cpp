/*
 * Brings up advertising and then analytics, with the SDK initialized before the object that logs
 * to it.
 */
#include "game/services/RuntimeInitializer.h"

#include "engine/core/Log.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "game/services/AdManager.h"
#include "game/services/GameAnalytics.h"

namespace game {

void RuntimeInitializer::InitializeBeforeSceneLoad() {
    engine::Log::Format("RuntimeInitializer::InitializeBeforeSceneLoad() called.");
    AdManager::Instance()->InitializeManager();
    engine::Log::Info("RuntimeInitializer: AdManager");
    engine::AnalyticsSdk::Current().Initialize();
    // The result is dropped: the call is made to bring the listening object into being.
    GameAnalytics::Instance();
    engine::Log::Info("RuntimeInitializer: Analytics");
}

}  // namespace game
