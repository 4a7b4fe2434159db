#pragma once

#include "engine/core/Component.h"
#include "engine/core/Random.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <vector>

namespace engine {

class ComponentRegistry;

class ParticleModule;

// A value that is either a constant or drawn uniformly between two constants.
struct ParticleRange {
    float min = 0.0f;
    float max = 0.0f;

    constexpr ParticleRange() = default;
    constexpr ParticleRange(float constant) : min(constant), max(constant) {}
    constexpr ParticleRange(float low, float high) : min(low), max(high) {}
    float Draw(RandomGenerator& random) const { return min == max ? min : random.Range(min, max); }
};

// One live particle, in world space.
struct Particle {
    Vec3 position{0.0f};
    Vec3 velocity{0.0f};
    float startLifetime = 0.0f;
    float remainingLifetime = 0.0f;
    float size = 1.0f;
    Vec4 color{1.0f};
};

// Emits and simulates particles (drawing comes with the renderer). The ParticleModule advances
// every live system once per frame in FramePhase::AfterUpdate by the frame's game time: live
// particles age, move and fall (gravityModifier times 9.81 m/s² down), those past their lifetime
// die; then, while emitting, new particles are born at the object's position, moving in a
// random direction at startSpeed.
//
// A system plays for `duration` seconds, again and again when looping; a system that does not
// loop stops emitting after its duration. Stop() ends the emission and lets the live particles
// live out their lifetimes; Clear() removes them. The random numbers come from the system's
// own generator seeded with randomSeed when the system is first enabled, so runs repeat
// exactly. A disabled system is not simulated.
class ParticleSystem : public Component {
public:
    ParticleRange startLifetime{5.0f};
    ParticleRange startSpeed{5.0f};
    ParticleRange startSize{1.0f};
    Vec4 startColor{1.0f};
    float gravityModifier = 0.0f;
    float duration = 5.0f;
    bool looping = true;
    bool playOnAwake = true;
    bool emissionEnabled = true;
    float rateOverTime = 10.0f;  // particles per second
    int maxParticles = 1000;
    std::uint32_t randomSeed = 1;

    // `withChildren` includes the systems on descendant objects (inactive ones too).
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true);
    void Clear(bool withChildren = true);
    // Births `count` particles now (within maxParticles), playing or not.
    void Emit(int count);

    // From Play until Stop, or, without looping, until the duration ended and the last particle
    // died.
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && emitting_; }
    // Playing or with live particles.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Seconds into the current pass of the duration.
    float time() const { return time_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class ParticleModule;

    template <class Action>
    void ForEachSystem(bool withChildren, Action action);
    void Simulate(float deltaTime);
    void Birth();

    std::vector<Particle> particles_;
    RandomGenerator random_;
    float time_ = 0.0f;
    // Fraction of a particle owed to the next frame, so that rates add up exactly.
    float emissionDebt_ = 0.0f;
    bool playing_ = false;
    bool emitting_ = false;
    bool enabledBefore_ = false;
    int moduleSlot_ = -1;
};

// Registers ParticleSystem for stage files; the start ranges read as [min, max].
void RegisterParticleSystem(ComponentRegistry& registry);

}  // namespace engine
