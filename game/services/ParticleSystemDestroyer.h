#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {
class ComponentRegistry;
}

namespace game {

// Gives a particle effect (the systems on this object and its active descendants) a limited
// life: after a random duration between minDuration and maxDuration (or the effect's longest
// particle lifetime, or a Stop) it switches emission off on every system and destroys the whole
// object once the particles already emitted have had their longest lifetime to die out. The
// schedule starts with the component and polls every 0.1 s of game time, so pausing game time
// pauses it. A negative duration leaves the effect alone until Stop. Costs one routine.
class ParticleSystemDestroyer : public engine::Component {
public:
    float minDuration = 8.0f;
    float maxDuration = 10.0f;

    // Read when the schedule starts: emit for the longest particle lifetime instead.
    bool IsDestoryOnMaxLifetime() const { return _isDestoryOnMaxLifetime; }
    void SetIsDestoryOnMaxLifetime(bool value) { _isDestoryOnMaxLifetime = value; }
    // The longest start lifetime among the effect's systems when the component was created.
    float MaxLifetime() const { return m_MaxLifetime; }

    // Starts the schedule when both durations are 0 or more; its first check runs before this
    // returns, so a duration of 0 ends the effect at once.
    void StartSchedule();
    // Ends the effect now before the schedule has started, otherwise at its next poll.
    void Stop();

    void Awake() override;
    void Start() override;

private:
    void DoDestroy();
    engine::Routine WaitDestroy();

    bool _isDestoryOnMaxLifetime = false;
    float m_MaxLifetime = 0.0f;
    bool m_EarlyStop = false;
    bool _isScheduleStarted = false;
    const engine::WaitForSeconds _pollWait{0.1f};
};

void RegisterParticleSystemDestroyer(engine::ComponentRegistry& registry);

}  // namespace game
