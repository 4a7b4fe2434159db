/*
 * Ends a particle effect in two steps: emission goes off first, and the object is destroyed after
 * a delay. Awake measures that delay, and Start launches the WaitDestroy routine, which polls
 * until its deadline or m_EarlyStop and then calls DoDestroy. Stop raises that flag, or calls
 * DoDestroy itself when no schedule was started.
 */
#include "game/services/ParticleSystemDestroyer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/reflect/ComponentRegistry.h"

#include <algorithm>

namespace game {

void ParticleSystemDestroyer::Awake() {
    engine::Component::Awake();
    for (const engine::ParticleSystem* system : GetComponentsInChildren<engine::ParticleSystem>()) {
        // The upper end covers both a constant and a random range between two constants.
        m_MaxLifetime = std::max(m_MaxLifetime, system->startLifetime.max);
    }
}

void ParticleSystemDestroyer::Start() {
    engine::Component::Start();
    StartSchedule();
}

void ParticleSystemDestroyer::StartSchedule() {
    // One negative duration is enough to prevent the schedule, even when the lifetime would be
    // used instead of the random range.
    if (minDuration < 0.0f || maxDuration < 0.0f) {
        return;
    }
    StartRoutine(WaitDestroy());
    _isScheduleStarted = true;
}

void ParticleSystemDestroyer::Stop() {
    if (!_isScheduleStarted) {
        DoDestroy();
    } else {
        m_EarlyStop = true;
    }
}

engine::Routine ParticleSystemDestroyer::WaitDestroy() {
    const float duration =
        _isDestoryOnMaxLifetime ? m_MaxLifetime : engine::Random::Range(minDuration, maxDuration);
    const double stopTime = engine::Time::timeAsDouble() + duration;
    // The deadline is noticed at a poll, so the end can come late: a duration of 8.05 s ends at
    // about 8.1 s.
    while (engine::Time::timeAsDouble() < stopTime && !m_EarlyStop) {
        co_await _pollWait;
    }
    DoDestroy();
}

void ParticleSystemDestroyer::DoDestroy() {
    for (engine::ParticleSystem* system : GetComponentsInChildren<engine::ParticleSystem>()) {
        // The particles alive keep moving and fading.
        system->emissionEnabled = false;
    }
    // The delay lets a particle emitted just before the switch-off live out its time: with a
    // longest lifetime of 2 s, an effect ended at 8 s is destroyed at about 10 s.
    engine::Destroy(gameObject(), m_MaxLifetime);
}

void RegisterParticleSystemDestroyer(engine::ComponentRegistry& registry) {
    using Destroyer = ParticleSystemDestroyer;
    registry.Add<Destroyer>("ParticleSystemDestroyer")
        .Field("minDuration", &Destroyer::minDuration,
               "seconds the effect emits at least; negative: only a Stop ends it")
        .Field("maxDuration", &Destroyer::maxDuration,
               "seconds the effect emits at most; negative: only a Stop ends it")
        .Property("IsDestoryOnMaxLifetime", &Destroyer::IsDestoryOnMaxLifetime,
                  &Destroyer::SetIsDestoryOnMaxLifetime,
                  "emit for the longest particle lifetime instead of a random duration");
}

}  // namespace game
