#pragma once

#include "engine/core/LiveList.h"
#include "engine/core/Runtime.h"
#include "engine/particles/ParticleSystem.h"

#include <cstddef>

namespace engine {

// The runtime's particle systems. Registers one FramePhase::AfterUpdate system, after the
// tweens (SystemOrder::Particles), that advances every live system once with the frame's game
// time, in the order they were enabled. Systems join in OnEnable and leave in OnDisable.
class ParticleModule : public RuntimeModule {
public:
    explicit ParticleModule(Runtime& runtime);
    ~ParticleModule() override;
    ParticleModule(const ParticleModule&) = delete;
    ParticleModule& operator=(const ParticleModule&) = delete;

    std::size_t liveCount() const { return systems_.size(); }
    // Visits the live systems in the order they were enabled, by LiveList's rules.
    template <class Visit>
    void ForEach(Visit visit) {
        systems_.ForEach(visit);
    }

private:
    friend class ParticleSystem;

    void Add(ParticleSystem* system);
    void Remove(ParticleSystem* system);
    void Advance(float deltaTime);

    Runtime& runtime_;
    int systemId_;
    LiveList<ParticleSystem, &ParticleSystem::moduleSlot_> systems_;
};

}  // namespace engine
