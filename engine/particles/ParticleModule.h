#pragma once

#include "engine/core/Runtime.h"

#include <cstddef>
#include <vector>

namespace engine {

class ParticleSystem;

// The runtime's particle systems. Registers one FramePhase::AfterUpdate system that advances
// every live system once with the frame's game time, in the order they were enabled. Systems
// join in OnEnable and leave in OnDisable.
class ParticleModule : public RuntimeModule {
public:
    explicit ParticleModule(Runtime& runtime);
    ~ParticleModule() override;
    ParticleModule(const ParticleModule&) = delete;
    ParticleModule& operator=(const ParticleModule&) = delete;

    std::size_t liveCount() const { return systems_.size() - deadSlots_; }

private:
    friend class ParticleSystem;

    void Add(ParticleSystem* system);
    void Remove(ParticleSystem* system);
    void Advance(float deltaTime);

    Runtime& runtime_;
    int systemId_;
    std::vector<ParticleSystem*> systems_;
    std::size_t deadSlots_ = 0;
};

}  // namespace engine
