/*
 * Turns what happens in a run into analytics records. Handlers bound to two event buses and to the
 * coin manager, together with direct calls to StageStarted and StageFailed, end in
 * AnalyticsSdk::LogEvent. StageStarted opens a run by resetting its name, start time and coin sum,
 * and EndStage closes it. The _stagePlaying flag they share lets one outcome through per start.
 */
#include "game/services/GameAnalytics.h"

#include "engine/core/Time.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "game/core/EventNames.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace game {

void GameAnalytics::Initialize() {
    SingletonBase::Initialize();
    // A set _bus marks the subscriptions as made, so a repeated call does not register the
    // handlers again.
    if (_bus) {
        return;
    }
    _bus = EventManager::Instance();
    _objectBus = EventManager::ObjectEventManager::Instance();
    _coins = CoinManager::Instance();
    _bus->StartListening(EventNames::OnFinished,
                         engine::Listener<>::Bind(this, &GameAnalytics::OnFinished));
    _objectBus->StartListening(
        EventNames::OnPlayerDefeated,
        engine::Listener<engine::Object*>::Bind(this, &GameAnalytics::OnPlayerDefeated));
    _coins->OnCoinChanged().AddListener(
        engine::Listener<int, int>::Bind(this, &GameAnalytics::OnCoinChanged));
}

void GameAnalytics::OnDestroy() {
    // Services that went first are not brought back just to be left.
    if (_bus) {
        // The listener is built again from the same object and method, so each pair here must stay
        // the same as in Initialize.
        _bus->StopListening(EventNames::OnFinished,
                            engine::Listener<>::Bind(this, &GameAnalytics::OnFinished));
    }
    if (_objectBus) {
        _objectBus->StopListening(
            EventNames::OnPlayerDefeated,
            engine::Listener<engine::Object*>::Bind(this, &GameAnalytics::OnPlayerDefeated));
    }
    if (_coins) {
        _coins->OnCoinChanged().RemoveListener(
            engine::Listener<int, int>::Bind(this, &GameAnalytics::OnCoinChanged));
    }
}

void GameAnalytics::StageStarted(std::string stage) {
    _stage = std::move(stage);
    // A start while a run is still open overwrites it, and the earlier run then gets no outcome
    // record.
    _stagePlaying = true;
    _stageStartTime = engine::Time::timeAsDouble();
    _stageCoins = 0;
    engine::AnalyticsSdk::Current().LogEvent(EVENT_STAGE_START, {{"stage", _stage}});
}

void GameAnalytics::OnFinished() {
    EndStage(EVENT_STAGE_CLEAR);
}

void GameAnalytics::StageFailed() {
    EndStage(EVENT_STAGE_FAIL);
}

void GameAnalytics::OnPlayerDefeated(engine::Object*) {
    EndStage(EVENT_STAGE_FAIL);
}

void GameAnalytics::EndStage(const char* event) {
    if (!_stagePlaying) {
        return;
    }
    // _stage is kept, so coins earned after the outcome still carry the name of the last stage.
    _stagePlaying = false;
    // To the millisecond: the game clock's float steps add digits that mean nothing.
    const double seconds = std::round((engine::Time::timeAsDouble() - _stageStartTime) * 1000.0);
    // A run of 12.3456789 s has been rounded to 12346 ms and is sent as 12.346.
    engine::AnalyticsSdk::Current().LogEvent(
        event, {{"stage", _stage}, {"seconds", seconds / 1000.0}, {"coins", _stageCoins}});
}

void GameAnalytics::OnCoinChanged(int current, int previous) {
    // Spending is skipped, not subtracted: earning 5 and then spending 3 leaves _stageCoins at 5.
    if (current <= previous) {
        return;
    }
    // Widened before the subtraction, since the difference of two ints can exceed int.
    const std::int64_t amount = std::int64_t{current} - previous;
    if (_stagePlaying) {
        _stageCoins += amount;
    }
    engine::AnalyticsParameters parameters;
    if (!_stage.empty()) {
        parameters.emplace_back("stage", _stage);
    }
    parameters.emplace_back("amount", amount);
    parameters.emplace_back("total", std::int64_t{current});
    engine::AnalyticsSdk::Current().LogEvent(EVENT_COINS_EARNED, parameters);
}

}  // namespace game
