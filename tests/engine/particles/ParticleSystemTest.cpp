/*
 * Steps particle systems through fixed frames and checks births, deaths, playing state and motion
 * after each stretch. The fixture's factory sets up every system with a rate of 8 per second and a
 * lifetime of 1 second, so a frame of 0.125 s gives exactly one birth and the expected counts can
 * be worked out by hand. Tests then change fields, call Play, Stop, Clear or Emit, and step the
 * context to let time pass.
 */
#include "engine/core/GameObject.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/tween/Tween.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using engine::GameObject;
using engine::ParticleSystem;
using testing_support::TestContext;

namespace {

// Exact in binary, so emission counts below are free of rounding.
constexpr float kFrame = 0.125f;

class ParticleSystemTest : public ::testing::Test {
protected:
    // Not yet playing: made on an inactive object so that the fields are set before OnEnable.
    static ParticleSystem* NewSystem(bool playOnAwake = false, engine::Transform* parent = nullptr,
                                     std::uint32_t seed = 1) {
        GameObject* object = GameObject::Create("sparks", parent);
        object->SetActive(false);
        auto* system = object->AddComponent<ParticleSystem>();
        system->startLifetime = 1.0f;
        // 8 per second times 0.125 s is one particle a frame; the counts in the tests below rest
        // on this.
        system->rateOverTime = 8.0f;
        system->playOnAwake = playOnAwake;
        system->randomSeed = seed;
        object->SetActive(true);
        return system;
    }

    TestContext context;
};

TEST_F(ParticleSystemTest, EmitsAtItsRateAndParticlesDieAtTheEndOfTheirLifetime) {
    ParticleSystem* system = NewSystem(true);
    EXPECT_TRUE(system->isPlaying());
    context.Step(4, kFrame);
    EXPECT_EQ(system->particleCount(), 4);
    // With a 1 s lifetime the count settles at one second's worth.
    context.Step(12, kFrame);
    // After 16 frames, 2 seconds, 16 particles were born and the 8 from the first second have
    // died.
    EXPECT_EQ(system->particleCount(), 8);
    for (const engine::Particle& particle : system->particles()) {
        EXPECT_GT(particle.remainingLifetime, 0.0f);
        EXPECT_LE(particle.remainingLifetime, 1.0f);
    }
}

TEST_F(ParticleSystemTest, StoppingEmissionLetsTheLiveParticlesDie) {
    ParticleSystem* system = NewSystem(true);
    context.Step(16, kFrame);
    ASSERT_EQ(system->particleCount(), 8);
    system->Stop();
    EXPECT_FALSE(system->isPlaying());
    EXPECT_TRUE(system->IsAlive());
    // The 8 live particles were born one frame apart, so one dies in each frame. The ninth frame
    // shows that the count stays at zero.
    std::vector<int> counts;
    for (int frame = 0; frame < 9; ++frame) {
        context.Step(1, kFrame);
        counts.push_back(system->particleCount());
    }
    EXPECT_EQ(counts, (std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0, 0}));
    EXPECT_FALSE(system->IsAlive());
}

TEST_F(ParticleSystemTest, ClearRemovesEveryParticleAtOnce) {
    ParticleSystem* system = NewSystem(true);
    context.Step(4, kFrame);
    system->Clear();
    EXPECT_EQ(system->particleCount(), 0);
    EXPECT_TRUE(system->isPlaying());
    // Clear does not stop the system, so the next frame gives birth to one particle as usual.
    context.Step(1, kFrame);
    EXPECT_EQ(system->particleCount(), 1);
}

TEST_F(ParticleSystemTest, WithoutLoopingEmissionEndsWithTheDurationAndPlayingWithTheLastParticle) {
    ParticleSystem* system = NewSystem();
    system->looping = false;
    // Emission lasts 0.5 / 0.125 = 4 frames. The last particle then lives 0.25 s, 2 more frames,
    // and playing ends with it.
    system->duration = 0.5f;
    system->startLifetime = 0.25f;
    system->Play();
    context.Step(4, kFrame);
    EXPECT_FALSE(system->isEmitting());
    EXPECT_TRUE(system->isPlaying());
    context.Step(2, kFrame);
    EXPECT_EQ(system->particleCount(), 0);
    EXPECT_FALSE(system->isPlaying());
}

TEST_F(ParticleSystemTest, DisabledEmissionAndTheParticleCapHoldBirthsBack) {
    ParticleSystem* system = NewSystem(true);
    system->emissionEnabled = false;
    context.Step(8, kFrame);
    EXPECT_EQ(system->particleCount(), 0);
    system->emissionEnabled = true;
    system->maxParticles = 3;
    // Eight frames at this rate would give 8 births; the cap holds them at 3, and it binds a
    // direct Emit call as well.
    context.Step(8, kFrame);
    EXPECT_EQ(system->particleCount(), 3);
    system->Emit(5);
    EXPECT_EQ(system->particleCount(), 3);
}

TEST_F(ParticleSystemTest, RandomLifetimesStayInRangeAndRepeatPerSeed) {
    // Makes a system that never plays, so the 20 particles come from Emit alone and their
    // lifetimes depend on the seed and the range, not on frame timing.
    auto lifetimes = [](std::uint32_t seed) {
        ParticleSystem* system = NewSystem(false, nullptr, seed);
        system->startLifetime = engine::ParticleRange(0.5f, 2.0f);
        system->Emit(20);
        std::vector<float> out;
        for (const engine::Particle& particle : system->particles()) {
            out.push_back(particle.startLifetime);
        }
        return out;
    };
    const std::vector<float> first = lifetimes(7);
    EXPECT_EQ(lifetimes(7), first);
    EXPECT_NE(lifetimes(8), first);
    // Each starts at the opposite end of the range, so the values drawn pull them apart. Ending
    // with low below high proves that the lifetimes vary.
    float low = 2.0f;
    float high = 0.5f;
    for (float lifetime : first) {
        EXPECT_GE(lifetime, 0.5f);
        EXPECT_LE(lifetime, 2.0f);
        low = std::min(low, lifetime);
        high = std::max(high, lifetime);
    }
    EXPECT_LT(low, high);
}

TEST_F(ParticleSystemTest, PlayAndStopReachChildSystemsOnRequest) {
    ParticleSystem* parent = NewSystem();
    ParticleSystem* child = NewSystem(false, parent->transform());
    parent->Play();
    EXPECT_TRUE(child->isPlaying());
    // Play and Clear reach the children by default; passing false keeps this Stop to the parent,
    // so the child goes on emitting.
    parent->Stop(false);
    EXPECT_FALSE(parent->isPlaying());
    EXPECT_TRUE(child->isPlaying());
    context.Step(4, kFrame);
    EXPECT_EQ(parent->particleCount(), 0);
    EXPECT_EQ(child->particleCount(), 4);
    parent->Clear();
    EXPECT_EQ(child->particleCount(), 0);
}

TEST_F(ParticleSystemTest, ParticlesMoveFromTheEmitterAndFall) {
    ParticleSystem* system = NewSystem();
    system->transform()->SetPosition(engine::Vec3(1.0f, 2.0f, 3.0f));
    system->startSpeed = 0.0f;
    system->gravityModifier = 1.0f;
    system->Emit(1);
    EXPECT_EQ(system->particles()[0].position, engine::Vec3(1.0f, 2.0f, 3.0f));
    context.Step(2, kFrame);
    const engine::Particle& particle = system->particles()[0];
    // With no start speed, all the velocity comes from gravity: two frames make 0.25 s, so y is
    // -9.81 * 0.25, about -2.45.
    EXPECT_FLOAT_EQ(particle.velocity.y, -9.81f * 0.25f);
    EXPECT_LT(particle.position.y, 2.0f);
    EXPECT_FLOAT_EQ(particle.position.x, 1.0f);
}

TEST_F(ParticleSystemTest, AnEmitterMovedByATweenEmitsWhereTheTweenPutItThatFrame) {
    // The particle module exists before the tween module: the frame's order must not care.
    ParticleSystem* system = NewSystem(true);
    system->startSpeed = 0.0f;
    engine::Tween::Move(system->transform(), engine::Vec3(4.0f, 0.0f, 0.0f), 1.0f);
    for (int frame = 0; frame < 4; ++frame) {
        context.Step(1, kFrame);
        ASSERT_FALSE(system->particles().empty());
        // Without speed the newest particle stays where it was born. Had it been emitted before
        // the tween ran, it would lie one frame's travel behind the emitter.
        EXPECT_EQ(system->particles().back().position, system->transform()->position())
            << "frame " << frame;
    }
    // Guards against a tween that never runs, in which case the comparisons above would hold at
    // the origin and prove nothing.
    EXPECT_GT(system->transform()->position().x, 0.0f);
}

}  // namespace
