/*
 * Plays, stops and steps the particles of one system. Enabling adds it to the current runtime's
 * ParticleModule, which calls Simulate; disabling takes it out and leaves particles and timers as
 * they were. Play, Stop and Clear change only flags, timers or the particle list, while births
 * over time happen in Simulate, through Emit and Birth, where maxParticles is enforced. playing_
 * and emitting_ are separate because a system that does not loop goes on playing after its last
 * birth until its particles are gone.
 */
#include "engine/particles/ParticleSystem.h"

#include "engine/core/GameObject.h"
#include "engine/particles/ParticleModule.h"
#include "engine/reflect/ComponentRegistry.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
constexpr float kGravity = 9.81f;
}

template <class Action>
void ParticleSystem::ForEachSystem(bool withChildren, Action action) {
    if (!withChildren) {
        action(*this);
        return;
    }
    for (ParticleSystem* system : GetComponentsInChildren<ParticleSystem>(true)) {
        action(*system);
    }
}

void ParticleSystem::Play(bool withChildren) {
    ForEachSystem(withChildren, [](ParticleSystem& system) {
        // A system still emitting keeps its place in the cycle; one that was stopped, or has
        // finished emitting while its last particles live on, starts again from zero.
        if (!system.playing_ || !system.emitting_) {
            system.time_ = 0.0f;
            system.emissionDebt_ = 0.0f;
        }
        system.playing_ = true;
        system.emitting_ = true;
    });
}

void ParticleSystem::Stop(bool withChildren) {
    ForEachSystem(withChildren, [](ParticleSystem& system) {
        system.playing_ = false;
        system.emitting_ = false;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEachSystem(withChildren, [](ParticleSystem& system) { system.particles_.clear(); });
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) {
        Birth();
    }
}

void ParticleSystem::OnEnable() {
    Component::OnEnable();
    Runtime::Current().Module<ParticleModule>().Add(this);
    // Only the first enabling seeds and auto-plays. Enabling again continues the same random
    // sequence, and a system stopped before stays stopped.
    if (!enabledBefore_) {
        enabledBefore_ = true;
        random_.Seed(randomSeed);
        if (playOnAwake) {
            Play(false);
        }
    }
}

void ParticleSystem::OnDisable() {
    Component::OnDisable();
    if (Runtime* runtime = Runtime::TryCurrent()) {
        runtime->Module<ParticleModule>().Remove(this);
    }
}

void ParticleSystem::Birth() {
    // A birth refused here draws no random numbers and is not made up later, since Simulate has
    // already taken it off emissionDebt_.
    if (static_cast<int>(particles_.size()) >= maxParticles) {
        return;
    }
    // A uniform direction: a uniform height on the sphere and a uniform angle around it.
    const float z = random_.Range(-1.0f, 1.0f);
    const float angle = random_.Range(0.0f, 2.0f * math::kPi);
    // The circle at height z has this radius, 0.8 for z = 0.6, which gives the direction unit
    // length. The clamp keeps rounding from passing a negative number to sqrt.
    const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
    const Vec3 direction(ring * std::cos(angle), ring * std::sin(angle), z);
    Particle particle;
    particle.position = transform()->position();
    // Speed, lifetime and size are drawn in this order after the direction; reordering them
    // changes what a given seed produces. A range with equal ends draws nothing.
    particle.velocity = direction * startSpeed.Draw(random_);
    particle.startLifetime = std::max(0.0f, startLifetime.Draw(random_));
    particle.remainingLifetime = particle.startLifetime;
    particle.size = startSize.Draw(random_);
    particle.color = startColor;
    particles_.push_back(particle);
}

void ParticleSystem::Simulate(float deltaTime) {
    // Velocity changes before position, so a step already moves by its own fall: with
    // gravityModifier 1 and a step of 0.1 s, a particle at rest drops 0.0981 units.
    const Vec3 fall(0.0f, -kGravity * gravityModifier * deltaTime, 0.0f);
    for (Particle& particle : particles_) {
        particle.remainingLifetime -= deltaTime;
        particle.velocity += fall;
        particle.position += particle.velocity * deltaTime;
    }
    // Removing the dead before emitting frees their room under maxParticles for this step's
    // births. Newborns are not aged until the next step.
    std::erase_if(particles_,
                  [](const Particle& particle) { return particle.remainingLifetime <= 0.0f; });

    if (!playing_) {
        return;
    }
    if (emitting_) {
        float emitTime = deltaTime;
        time_ += deltaTime;
        if (time_ >= duration) {
            if (looping && duration > 0.0f) {
                // The overshoot carries into the next cycle: with a duration of 5, a time of 5.2
                // becomes 0.2, and the whole step still emits.
                time_ = std::fmod(time_, duration);
            } else {
                // Only the part of the step inside the duration emits: from 4.9 a step of 0.3
                // reaches 5.2, leaving 0.1. A looping system with zero duration also ends here,
                // which keeps fmod from dividing by zero.
                emitTime -= time_ - duration;
                time_ = duration;
                emitting_ = false;
            }
        }
        if (emissionEnabled && rateOverTime > 0.0f) {
            // At 10 per second, a step of 0.25 s owes 2.5: two are born and 0.5 waits, so the next
            // such step bears three. emitTime is negative if duration was cut below the time
            // already played, hence the clamp.
            emissionDebt_ += rateOverTime * std::max(0.0f, emitTime);
            const float births = std::floor(emissionDebt_);
            emissionDebt_ -= births;
            Emit(static_cast<int>(births));
        }
    }
    // Tested after emission, so particles born in the final step keep the system playing until
    // they die.
    if (!emitting_ && particles_.empty()) {
        playing_ = false;
    }
}

void RegisterParticleSystem(ComponentRegistry& registry) {
    using P = ParticleSystem;
    // A range member as a Vec2 property: [min, max], equal ends for a constant.
    constexpr auto range = [](ParticleRange P::*member) {
        // The accessors copy the member pointer because they outlive this call, whose parameter is
        // gone once it returns.
        return std::pair{
            [member](const P& system) { return Vec2((system.*member).min, (system.*member).max); },
            [member](P& system, const Vec2& value) {
                system.*member = ParticleRange(value.x, value.y);
            }};
    };
    const auto lifetime = range(&P::startLifetime);
    const auto speed = range(&P::startSpeed);
    const auto size = range(&P::startSize);
    registry.Add<P>("ParticleSystem")
        .Property("startLifetime", lifetime.first, lifetime.second,
                  "seconds a particle lives, [min, max]")
        .Range(0, 3600)
        .Property("startSpeed", speed.first, speed.second,
                  "speed a particle leaves with, units per second, [min, max]")
        .Range(-10000, 10000)
        .Property("startSize", size.first, size.second,
                  "diameter of a new particle in units, [min, max]")
        .Range(0, 10000)
        .Field("startColor", &P::startColor, "colour of a new particle")
        .Field("gravityModifier", &P::gravityModifier,
               "share of the physics gravity that pulls the particles")
        .Range(-100, 100)
        .Field("duration", &P::duration, "seconds one emission cycle lasts")
        .Range(0, 3600)
        .Field("looping", &P::looping, "start a new cycle when one ends")
        .Field("playOnAwake", &P::playOnAwake, "start emitting when the object wakes up")
        .Field("emissionEnabled", &P::emissionEnabled, "emit particles over time")
        .Field("rateOverTime", &P::rateOverTime, "particles emitted per second")
        .Range(0, 100000)
        .Field("maxParticles", &P::maxParticles,
               "most particles alive at once; emission waits beyond it")
        .Range(0, 100000)
        // Seeds travel as ints; the bits are kept, so a negative seed is a large one.
        .Property(
            "randomSeed", [](const P& system) { return static_cast<int>(system.randomSeed); },
            [](P& system, int seed) { system.randomSeed = static_cast<std::uint32_t>(seed); },
            "seed of the particles' random values");
}

}  // namespace engine
