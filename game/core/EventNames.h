#pragma once

// Every event name the game publishes or listens to on the event bus.
namespace game::EventNames {

inline constexpr const char* OnFinished = "EventName_OnFinished";
inline constexpr const char* OnBonusStageStarted = "EventName_OnBonusStageStarted";
inline constexpr const char* OnStageBonusEnded = "EventName_OnStageBonusEnded";
inline constexpr const char* OnReadyToStartBonusStage = "Event_OnReadyToStartBonusStage";
inline constexpr const char* OnZombieDies = "Event_OnZombieDies";
inline constexpr const char* OnPlayerDefeated = "Event_OnPlayerDefeated";
inline constexpr const char* OnHitBossZombie = "Event_OnHitBossZombie";

}  // namespace game::EventNames
