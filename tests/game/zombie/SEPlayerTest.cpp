/*
 * Checks when SEPlayer starts, restarts or ignores a sound, and what it does to the volume of the
 * audio source it is given. The fixture supplies a silent source with a clip of one second, so a
 * share of the clip and a time in seconds are the same number. Each test builds its own player on
 * that source, asks for sounds and reads the source's time, volume and playing flag. The player
 * takes the source's volume when it is built, so the volume has to be set before that.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "game/zombie/SEPlayer.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <vector>

using engine::AudioClip;
using engine::AudioSource;
using game::SEPlayer;

namespace {

// Frames of 1/64 s, which add up exactly.
constexpr float kFrame = 1.0f / 64.0f;

class SEPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::GameObject* object = engine::GameObject::Create("Sound");
        source = object->AddComponent<AudioSource>();
        source->playOnAwake = false;
        source->volume = 0.6f;
        // One second exactly.
        source->clip = AudioClip::Create("one second", std::vector<float>(44100, 0.1f), 44100);
    }

    testing_support::TestContext context;
    AudioSource* source = nullptr;
};

// A request during playback is dropped while the position is below the share, which is limited to
// 0 to 1. With 0.2 the request at 0.15 s is dropped, and those at 0.2 s and 0.25 s restart the
// clip.
TEST_F(SEPlayerTest, AContinuousRequestRestartsOnlyOnceTheGivenShareHasPlayed) {
    struct Case {
        float rate;
        float position;  // seconds into the playing clip when asked
        bool restarts;
    };
    for (const Case& c : {
             Case{0.2f, 0.15f, false},
             Case{0.2f, 0.25f, true},
             // At exactly the share it restarts: only less than the share is too early.
             Case{0.2f, 0.2f, true},
             Case{0.2f, 0.0f, false},
             // Above 1 counts as 1: only a clip at its very end restarts.
             Case{1.5f, 0.99f, false},
             Case{1.5f, 1.0f, true},
             // Below 0 counts as 0: every request restarts.
             Case{-0.5f, 0.0f, true},
             Case{-0.5f, 0.01f, true},
         }) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " at " << c.position);
        SEPlayer player(source);
        source->Play();
        source->SetTime(c.position);
        // A volume that differs from the one the player was built with, so a restart and a dropped
        // request can be told apart.
        source->volume = 0.1f;
        player.PlaySEContinuously(c.rate, false, 0.0f, 1.0f);
        EXPECT_TRUE(source->isPlaying());
        EXPECT_FLOAT_EQ(source->time(), c.restarts ? 0.0f : c.position);
        // A dropped request leaves the volume as it is; a start restores the original one.
        EXPECT_FLOAT_EQ(source->volume, c.restarts ? 0.6f : 0.1f);
        // The next case builds a new player, which must find the original volume again.
        source->volume = 0.6f;
        source->Stop();
    }
}

// A share of 0.25 is 16 frames of 1/64 s, so requests in each of the 80 frames start the sound at
// 0, 16, 32, 48 and 64. The next start would come at frame 80, just after the loop.
TEST_F(SEPlayerTest, ABurstOfRequestsStartsTheSoundOncePerShareOfTheClip) {
    SEPlayer player(source);
    std::vector<int> starts;
    float previous = -1.0f;
    for (int frame = 0; frame < 80; ++frame) {
        player.PlaySEContinuously(0.25f, false, 0.0f, 1.0f);
        // A start shows as time jumping backwards. The first one has nothing to fall back from, so
        // frame 0 counts if the source is playing.
        if (source->time() < previous || (frame == 0 && source->isPlaying())) {
            starts.push_back(frame);
        }
        previous = source->time();
        context.Step(1, kFrame);
    }
    EXPECT_EQ(starts, (std::vector<int>{0, 16, 32, 48, 64}));
}

TEST_F(SEPlayerTest, ARequestAfterTheClipEndedStartsItAgain) {
    SEPlayer player(source);
    player.PlaySEContinuously(0.9f, false, 0.0f, 1.0f);
    // 70 frames are about 1.09 s, just past the end of the clip.
    context.Step(70, kFrame);
    ASSERT_FALSE(source->isPlaying());
    player.PlaySEContinuously(0.9f, false, 0.0f, 1.0f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
}

TEST_F(SEPlayerTest, RandomisedVolumesStayWithinTheBounds) {
    SEPlayer player(source);
    // A fixed seed makes the 200 draws the same in each run.
    engine::Random::InitState(3);
    float lowest = 1.0f;
    float highest = 0.0f;
    for (int i = 0; i < 200; ++i) {
        // A share of 0 lets each request through, so each one draws a new volume.
        player.PlaySEContinuously(0.0f, true, 0.3f, 0.4f);
        lowest = std::min(lowest, source->volume);
        highest = std::max(highest, source->volume);
    }
    EXPECT_GE(lowest, 0.3f);
    EXPECT_LE(highest, 0.4f);
    // Guards against a constant volume, which would satisfy both bounds.
    EXPECT_GT(highest - lowest, 0.05f);
}

TEST_F(SEPlayerTest, PlaySERestartsAPlayingClipAndStopSEStopsIt) {
    SEPlayer player(source);
    for (bool stopIfPlaying : {false, true}) {
        source->Play();
        source->SetTime(0.5f);
        player.PlaySE(stopIfPlaying);
        EXPECT_TRUE(source->isPlaying());
        EXPECT_FLOAT_EQ(source->time(), 0.0f);
    }
    player.StopSE();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(SEPlayerTest, ASourceWithoutAClipOrGoneMakesEveryCallANoOp) {
    source->clip = nullptr;
    SEPlayer player(source);
    source->volume = 0.2f;
    player.PlaySE(true);
    // The bounds 0.9 to 1 lie far from 0.2, so a volume drawn despite the missing clip would show.
    player.PlaySEContinuously(0.0f, true, 0.9f, 1.0f);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->volume, 0.2f);

    // Removed at once, so the player's reference is already empty for the calls below. From here
    // on only the player may be used, not the fixture's pointer.
    source->gameObject()->DestroyImmediate();
    player.PlaySE(false);
    player.PlaySEContinuously(0.0f, false, 0.0f, 1.0f);
    player.StopSE();
    EXPECT_FALSE(player.seAudioSource);
}

}  // namespace
