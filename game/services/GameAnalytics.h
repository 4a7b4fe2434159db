#pragma once

#include "game/core/CoinManager.h"
#include "game/core/EventManager.h"
#include "game/core/Singleton.h"

#include <cstdint>
#include <string>

namespace game {

// Reports the player's play to the analytics SDK from what the game announces anyway: the
// application says when a run of a stage starts (StageStarted) and when it failed for a reason
// of its own, such as a fall (StageFailed); a stage is cleared when the bus carries
// "EventName_OnFinished" and failed when it carries "Event_OnPlayerDefeated"; coins are earned
// whenever the coin count rises. A started stage gets one outcome: the first clear or fail counts,
// later ones are ignored, and without a started stage neither is recorded. The events and their
// parameters are listed in docs/analytics.md. Created by the start-up hook, it listens from then
// until the runtime ends.
class GameAnalytics : public Singleton<GameAnalytics> {
public:
    static constexpr const char* EVENT_STAGE_START = "stage_start";
    static constexpr const char* EVENT_STAGE_CLEAR = "stage_clear";
    static constexpr const char* EVENT_STAGE_FAIL = "stage_fail";
    static constexpr const char* EVENT_COINS_EARNED = "coins_earned";

    void Initialize() override;
    void OnDestroy() override;

    // A run of a stage starts now; `stage` names it in the records.
    void StageStarted(std::string stage);
    // The started run is lost (unless it already has its outcome).
    void StageFailed();

private:
    void OnFinished();
    void OnPlayerDefeated(engine::Object* player);
    void OnCoinChanged(int current, int previous);
    void EndStage(const char* event);

    engine::Ref<EventManager> _bus;
    engine::Ref<EventManager::ObjectEventManager> _objectBus;
    engine::Ref<CoinManager> _coins;
    std::string _stage;
    bool _stagePlaying = false;
    double _stageStartTime = 0.0;
    std::int64_t _stageCoins = 0;
};

}  // namespace game
