#include "engine/particles/ParticleModule.h"

#include "engine/particles/ParticleSystem.h"

namespace engine {

ParticleModule::ParticleModule(Runtime& runtime)
    : runtime_(runtime),
      systemId_(runtime.AddSystem(FramePhase::AfterUpdate,
                                  [this](float deltaTime) { Advance(deltaTime); })) {}

ParticleModule::~ParticleModule() {
    runtime_.RemoveSystem(systemId_);
}

void ParticleModule::Add(ParticleSystem* system) {
    system->moduleSlot_ = static_cast<int>(systems_.size());
    systems_.push_back(system);
}

void ParticleModule::Remove(ParticleSystem* system) {
    const auto slot = static_cast<std::size_t>(system->moduleSlot_);
    // A module made anew after shutdown never listed this system.
    if (system->moduleSlot_ < 0 || slot >= systems_.size() || systems_[slot] != system) {
        return;
    }
    systems_[slot] = nullptr;
    system->moduleSlot_ = -1;
    ++deadSlots_;
}

void ParticleModule::Advance(float deltaTime) {
    if (deadSlots_ > 0) {
        std::erase(systems_, nullptr);
        for (std::size_t i = 0; i < systems_.size(); ++i) {
            systems_[i]->moduleSlot_ = static_cast<int>(i);
        }
        deadSlots_ = 0;
    }
    // Simulating runs no game code, so the list cannot change during the pass.
    for (ParticleSystem* system : systems_) {
        system->Simulate(deltaTime);
    }
}

}  // namespace engine
