/*
 * Checks how a ParticleSystemDestroyer ends an effect: it lets the systems emit for a while,
 * switches emission off, and removes the object once the longest-lived particles have had time to
 * fade. Effect builds an object with one system per lifetime, and Watch steps frames and notes
 * when emission stopped and when the object went. The tests compare those moments with the
 * lifetimes, allowing for a poll interval of 0.1 seconds and two frames. Times are game time, so
 * pausing the game pauses the schedule.
 */
#include "game/services/ParticleSystemDestroyer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/particles/ParticleSystem.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

using engine::GameObject;
using engine::ParticleRange;
using engine::ParticleSystem;
using game::ParticleSystemDestroyer;

namespace {

constexpr float kFrame = testing_support::TestContext::kFrame;

// What happened to an effect, in game time.
struct Ending {
    std::optional<double> emissionOff;
    std::optional<double> removed;
    int particlesWhenOff = 0;
};

class ParticleSystemDestroyerTest : public ::testing::Test {
protected:
    // A looping effect whose systems (on the root, then one per child) have these lifetimes.
    GameObject* Effect(const std::vector<ParticleRange>& lifetimes) {
        // The systems are added to the member list, which is not emptied here. A test that builds
        // several effects clears it between them, as the pointers of a removed effect no longer
        // point to anything.
        GameObject* root = GameObject::Create("Effect");
        for (std::size_t i = 0; i < lifetimes.size(); ++i) {
            GameObject* holder = i == 0 ? root : GameObject::Create("Part", root->transform());
            auto* system = holder->AddComponent<ParticleSystem>();
            system->startLifetime = lifetimes[i];
            system->rateOverTime = 30.0f;
            systems.push_back(system);
        }
        return root;
    }

    // One system switched off is enough for false. With no systems the answer is true.
    bool Emitting() const {
        for (const ParticleSystem* system : systems) {
            if (!system->emissionEnabled) {
                return false;
            }
        }
        return true;
    }

    // Steps frames for `seconds`, noting when emission went off and when the effect went away.
    Ending Watch(GameObject* effect, float seconds) {
        Ending ending;
        engine::Ref<GameObject> alive(effect);
        // A limit in game time, so the time scale must be above zero or the loop would not end.
        const double until = engine::Time::timeAsDouble() + seconds;
        while (engine::Time::timeAsDouble() < until && !ending.removed) {
            context.Step();
            const double now = engine::Time::timeAsDouble();
            // Tested before Emitting(), which would otherwise read systems that went away with
            // their object. If emission stops and the object goes within the same step, only the
            // removal is noted.
            if (!alive) {
                ending.removed = now;
            } else if (!ending.emissionOff && !Emitting()) {
                ending.emissionOff = now;
                for (const ParticleSystem* system : systems) {
                    ending.particlesWhenOff += system->particleCount();
                }
            }
        }
        return ending;
    }

    testing_support::TestContext context;
    std::vector<ParticleSystem*> systems;
};

TEST_F(ParticleSystemDestroyerTest, ByDefaultEmitsForARandomEightToTenSecondsThenFadesOut) {
    std::set<double> stops;
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        // A fixed seed makes each run repeatable, and three seeds show that the duration really
        // varies.
        engine::Random::InitState(seed);
        GameObject* effect = Effect({ParticleRange(0.5f, 1.2f)});
        auto* destroyer = effect->AddComponent<ParticleSystemDestroyer>();
        // The upper end of the range counts, as a particle may live that long.
        EXPECT_FLOAT_EQ(destroyer->MaxLifetime(), 1.2f);
        const double start = engine::Time::timeAsDouble();
        const Ending ending = Watch(effect, 14.0f);
        ASSERT_TRUE(ending.emissionOff && ending.removed);
        const double emitted = *ending.emissionOff - start;
        EXPECT_GE(emitted, 8.0);
        // The longest random duration, plus one poll interval and two frames.
        EXPECT_LE(emitted, 10.0 + 0.1 + 2 * kFrame);
        // The particles alive keep going; the object waits for the longest of them.
        EXPECT_GT(ending.particlesWhenOff, 0);
        EXPECT_NEAR(*ending.removed - *ending.emissionOff, 1.2, 2 * kFrame);
        stops.insert(emitted);
        // The effect is gone by now, so its pointers must not be used in the next round.
        systems.clear();
    }
    EXPECT_EQ(stops.size(), 3u);
}

TEST_F(ParticleSystemDestroyerTest, OnMaxLifetimeEmitsForTheLongestLifetimeOfTheActiveSystems) {
    GameObject* effect =
        Effect({ParticleRange(1.5f), ParticleRange(1.0f, 3.0f), ParticleRange(9.0f)});
    // An inactive part neither counts nor is switched off.
    systems.back()->gameObject()->SetActive(false);
    // Leaves only the active systems for Emitting() to look at.
    systems.pop_back();
    auto* destroyer = effect->AddComponent<ParticleSystemDestroyer>();
    destroyer->SetIsDestoryOnMaxLifetime(true);
    // The longer end of the second range. The inactive part would have made it 9.
    EXPECT_FLOAT_EQ(destroyer->MaxLifetime(), 3.0f);
    const Ending ending = Watch(effect, 8.0f);
    ASSERT_TRUE(ending.emissionOff && ending.removed);
    // No start time is subtracted, since no frame has been stepped before Watch.
    EXPECT_GE(*ending.emissionOff, 3.0);
    EXPECT_LE(*ending.emissionOff, 3.1 + 2 * kFrame);
    // The same lifetime is used twice, once for emitting and once for fading, so the effect lasts
    // about 6 of the 8 seconds watched.
    EXPECT_NEAR(*ending.removed - *ending.emissionOff, 3.0, 2 * kFrame);
}

// A Stop during the schedule is noticed at its next poll, so the systems still emit right after
// the call. Before the first frame, or with a negative minDuration, no schedule is running and
// Stop switches emission off itself.
TEST_F(ParticleSystemDestroyerTest, StopEndsAtOnceBeforeTheScheduleAndAtTheNextPollDuringIt) {
    struct Case {
        const char* name;
        float minDuration;
        bool stopBeforeFirstFrame;
        bool emittingRightAfterStop;
    };
    for (const Case& c : {Case{"during the schedule", 8.0f, false, true},
                          Case{"before the start", 8.0f, true, false},
                          Case{"without a schedule", -1.0f, false, false}}) {
        SCOPED_TRACE(c.name);
        systems.clear();
        GameObject* effect = Effect({ParticleRange(0.5f)});
        auto* destroyer = effect->AddComponent<ParticleSystemDestroyer>();
        destroyer->minDuration = c.minDuration;
        if (!c.stopBeforeFirstFrame) {
            // Long enough that only the Stop can end it.
            const Ending untouched = Watch(effect, 1.0f);
            ASSERT_FALSE(untouched.emissionOff);
        }
        const double stoppedAt = engine::Time::timeAsDouble();
        destroyer->Stop();
        EXPECT_EQ(Emitting(), c.emittingRightAfterStop);
        const Ending ending = Watch(effect, 3.0f);
        ASSERT_TRUE(ending.removed);
        if (c.emittingRightAfterStop) {
            ASSERT_TRUE(ending.emissionOff);
            EXPECT_LE(*ending.emissionOff - stoppedAt, 0.1 + 2 * kFrame);
        }
        // Removal follows the Stop by the particle lifetime of 0.5 seconds, plus up to one poll
        // interval when the schedule was running.
        EXPECT_NEAR(*ending.removed - stoppedAt, 0.5, 0.1 + 2 * kFrame);
    }
}

TEST_F(ParticleSystemDestroyerTest, AnEffectWithoutSystemsGoesAtTheEndOfTheFrameItsScheduleEnds) {
    struct Case {
        const char* name;
        float duration;
        bool onMaxLifetime;
    };
    for (const Case& c : {Case{"a zero duration", 0.0f, false},
                          Case{"on the longest of no lifetimes", 8.0f, true}}) {
        SCOPED_TRACE(c.name);
        GameObject* effect = GameObject::Create("Empty");
        auto* destroyer = effect->AddComponent<ParticleSystemDestroyer>();
        destroyer->minDuration = c.duration;
        destroyer->maxDuration = c.duration;
        // In the second case this overrides the 8 seconds: the longest lifetime among no systems
        // is 0, so the effect is due at once.
        destroyer->SetIsDestoryOnMaxLifetime(c.onMaxLifetime);
        engine::Ref<GameObject> alive(effect);
        context.Step();
        EXPECT_FALSE(alive);
    }
}

TEST_F(ParticleSystemDestroyerTest, PausedGameTimePausesTheSchedule) {
    GameObject* effect = Effect({ParticleRange(0.5f)});
    auto* destroyer = effect->AddComponent<ParticleSystemDestroyer>();
    destroyer->SetIsDestoryOnMaxLifetime(true);
    // Lets the schedule begin, so the pause falls in the middle of it.
    context.Step();
    engine::Time::SetTimeScale(0.0f);
    // These frames add no game time. Counted in real time, they would use up the 0.5 seconds of
    // emitting, and the check below would fail.
    context.Step(120);
    engine::Time::SetTimeScale(1.0f);
    EXPECT_TRUE(Emitting());
    const Ending ending = Watch(effect, 2.0f);
    ASSERT_TRUE(ending.removed);
}

}  // namespace
