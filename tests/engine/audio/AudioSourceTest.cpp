/*
 * Checks the playback clock of AudioSource: when it starts, how game time and pitch move it, and
 * what stops or rewinds it. The tests take a source from NewSource, advance frames with Step and
 * then read isPlaying and time. No audio output is chosen here, because position and state are
 * expected to follow from frame time alone. The clip lasts one second, so eight frames of kFrame
 * play it once at pitch 1.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <vector>

using engine::AudioClip;
using engine::AudioSource;
using engine::GameObject;
using testing_support::TestContext;

namespace {

// Exact in binary, so clip positions below are free of rounding.
constexpr float kFrame = 0.125f;

class AudioSourceTest : public ::testing::Test {
protected:
    // A one-second clip.
    static AudioClip* Second() {
        return AudioClip::Create("second", std::vector<float>(1000, 0.25f), 1000);
    }

    // Not yet playing: the object is made inactive so that the fields are set before OnEnable.
    static AudioSource* NewSource(float pitch = 1.0f, bool loop = false, bool playOnAwake = false) {
        GameObject* object = GameObject::Create("speaker");
        object->SetActive(false);
        auto* source = object->AddComponent<AudioSource>();
        source->clip = Second();
        source->pitch = pitch;
        source->loop = loop;
        // Off unless a test asks for it, so that playback starts only where the test calls Play.
        source->playOnAwake = playOnAwake;
        // Enabling happens here, with the fields in place; with playOnAwake set, the source is
        // already playing when this returns.
        object->SetActive(true);
        return source;
    }

    TestContext context;
};

TEST_F(AudioSourceTest, PlaysThroughTheClipWithGameTimeThenStops) {
    AudioSource* source = NewSource();
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0f);
    context.Step(4, kFrame);
    EXPECT_FLOAT_EQ(source->time(), 0.5f);
    context.Step(3, kFrame);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.875f);
    // The eighth frame brings the clock to 1.0, the clip's length. Reaching the end counts as
    // finished, and time then reads 0 again, not 1.
    context.Step(1, kFrame);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0f);
}

TEST_F(AudioSourceTest, PitchScalesAndReversesTheClock) {
    struct Case {
        float pitch;
        bool loop;
        int frames;
        bool playing;
        float time;
    };
    // Position is frames times 0.125 times pitch, wrapped to one second when looping: pitch 3 for
    // 3 frames gives 1.125, so 0.125. A negative pitch starts from the end, so after 0 frames time
    // is 1.0, and ten looping frames lead to -0.25, which wraps to 0.75. Pitch 0 keeps playing
    // without moving.
    const Case cases[] = {
        {2.0f, false, 2, true, 0.5f},   {2.0f, false, 4, false, 0.0f},
        {0.5f, false, 4, true, 0.25f},  {-1.0f, false, 0, true, 1.0f},
        {-1.0f, false, 2, true, 0.75f}, {-1.0f, false, 8, false, 0.0f},
        {1.0f, true, 10, true, 0.25f},  {-1.0f, true, 10, true, 0.75f},
        {3.0f, true, 3, true, 0.125f},  {0.0f, false, 8, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " loop " << c.loop << " after "
                                        << c.frames << " frames");
        AudioSource* source = NewSource(c.pitch, c.loop);
        source->Play();
        context.Step(c.frames, kFrame);
        EXPECT_EQ(source->isPlaying(), c.playing);
        EXPECT_FLOAT_EQ(source->time(), c.time);
        engine::Destroy(source->gameObject());
        // A frame of zero length lets the destroyed object go before the next case and adds
        // nothing to game time.
        context.Step(1, 0.0f);
    }
}

TEST_F(AudioSourceTest, PauseHoldsThePositionUntilUnPause) {
    AudioSource* source = NewSource();
    source->Play();
    context.Step(2, kFrame);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    context.Step(4, kFrame);
    // The paused frames are not caught up later: 0.25 before the pause plus two frames after it
    // make 0.5.
    EXPECT_FLOAT_EQ(source->time(), 0.25f);
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    context.Step(2, kFrame);
    EXPECT_FLOAT_EQ(source->time(), 0.5f);
}

TEST_F(AudioSourceTest, TimeScaleZeroStopsTheClock) {
    AudioSource* source = NewSource();
    source->Play();
    context.Step(2, kFrame);
    engine::Time::SetTimeScale(0.0f);
    context.Step(4, kFrame);
    // Unlike Pause, a zero time scale leaves the source playing; only its clock stands still.
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.25f);
}

TEST_F(AudioSourceTest, StopAndSetTime) {
    AudioSource* source = NewSource();
    source->Play();
    source->SetTime(0.5f);
    context.Step(1, kFrame);
    EXPECT_FLOAT_EQ(source->time(), 0.625f);
    // Times out of range are clamped to the clip, 7 to its length and -1 to 0. No frame runs in
    // between, so the position 1.0 is read before the source could finish.
    source->SetTime(7.0f);
    EXPECT_FLOAT_EQ(source->time(), 1.0f);
    source->SetTime(-1.0f);
    EXPECT_EQ(source->time(), 0.0f);
    // Moved away from 0 first, so that the 0 read below can only come from Stop.
    source->SetTime(0.5f);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0f);
    context.Step(2, kFrame);
    EXPECT_EQ(source->time(), 0.0f);
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenFirstEnabled) {
    AudioSource* ready = NewSource(1.0f, false, true);
    EXPECT_TRUE(ready->isPlaying());

    // The usual code path: the clip is assigned right after AddComponent.
    auto* late = GameObject::Create("late")->AddComponent<AudioSource>();
    late->clip = Second();
    // The source starts within this frame and before the clock moves, so late has played a full
    // 0.125 s after it, the same as ready.
    context.Step(1, kFrame);
    EXPECT_TRUE(late->isPlaying());
    EXPECT_FLOAT_EQ(late->time(), 0.125f);
    EXPECT_FLOAT_EQ(ready->time(), 0.125f);

    AudioSource* quiet = NewSource(1.0f, false, false);
    context.Step(1, kFrame);
    EXPECT_FALSE(quiet->isPlaying());

    // Only the first enabling counts.
    ready->Stop();
    ready->SetEnabled(false);
    ready->SetEnabled(true);
    context.Step(1, kFrame);
    EXPECT_FALSE(ready->isPlaying());
}

TEST_F(AudioSourceTest, DisablingStopsAndADisabledSourceRefusesToPlay) {
    AudioSource* source = NewSource();
    source->Play();
    context.Step(2, kFrame);
    source->SetEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    // Refused: the source stays stopped and the log names its object.
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(context.log().Contains("AudioSource on speaker: cannot play while disabled"));
}

TEST_F(AudioSourceTest, ADestroyedClipStopsTheSource) {
    AudioSource* source = NewSource();
    source->Play();
    context.Step(1, kFrame);
    // Destroyed while the source is playing it. The source has to notice in its next frame, at
    // 0.25 s and so well before the clip would have ended.
    source->clip->DestroyImmediate();
    context.Step(1, kFrame);
    EXPECT_FALSE(source->isPlaying());
}

}  // namespace
