/*
 * Ties particle systems to the frame loop: the callback registered on construction simulates the
 * listed systems, and the destructor removes it because it captures this module's address.
 */
#include "engine/particles/ParticleModule.h"

namespace engine {

ParticleModule::ParticleModule(Runtime& runtime)
    : runtime_(runtime),
      systemId_(runtime.AddSystem(FramePhase::AfterUpdate, SystemOrder::Particles,
                                  [this](float deltaTime) { Advance(deltaTime); })) {}

ParticleModule::~ParticleModule() {
    runtime_.RemoveSystem(systemId_);
}

void ParticleModule::Add(ParticleSystem* system) {
    systems_.Add(*system);
}

void ParticleModule::Remove(ParticleSystem* system) {
    systems_.Remove(*system);
}

void ParticleModule::Advance(float deltaTime) {
    systems_.ForEach([deltaTime](ParticleSystem& system) { system.Simulate(deltaTime); });
}

}  // namespace engine
