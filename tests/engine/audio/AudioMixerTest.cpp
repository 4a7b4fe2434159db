/*
 * Checks sound mixing at three levels: single voices resampled by AudioMixer, sums of voices with
 * their clamp, and whole frames that AudioModule passes to an output. The fixture shares one
 * eight-sample ramp at 8 Hz, so expected values can be worked out by hand. The module tests step a
 * TestContext and read a capture output, while the device tests choose SDL's driver through an
 * environment variable before they open it.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/sdl/DeviceAudioOutput.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "support/ChildProcess.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using engine::AudioClip;
using engine::AudioMixer;
using engine::AudioModule;
using engine::AudioSource;
using engine::MixVoice;
using testing_support::TestContext;

namespace {

// Samples 0, 0.1, ..., 0.7 at 8 Hz: one second.
std::vector<float> Ramp() {
    std::vector<float> samples;
    for (int i = 0; i < 8; ++i) {
        samples.push_back(0.1f * static_cast<float>(i));
    }
    return samples;
}

class AudioMixerTest : public ::testing::Test {
protected:
    // Add sums into the buffer it is given, so the buffer starts at zero, and count alone decides
    // how many samples the voice yields.
    std::vector<float> Render(const MixVoice& voice, std::size_t count) const {
        std::vector<float> out(count, 0.0f);
        mixer.Add(voice, out);
        return out;
    }

    // Declared before ramp, so the clip is created while a context exists and the context is
    // destroyed last.
    TestContext context;
    AudioClip* ramp = AudioClip::Create("ramp", Ramp(), 8);
    const AudioMixer mixer{8};
};

// The size check is fatal and comes first, since the loop indexes both vectors by the length of
// actual. The tolerance covers float rounding in values such as 0.1 times 3.
void ExpectSamples(const std::vector<float>& actual, const std::vector<float>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-6f) << "sample " << i;
    }
}

TEST_F(AudioMixerTest, ResamplesByRateFromTheVoicePosition) {
    struct Case {
        const char* name;
        // In order: clip, start position in seconds, rate, volume and loop. A start of 0.5 is
        // sample 4 at 8 Hz, which the ramp holds as 0.4.
        MixVoice voice;
        std::vector<float> expected;
    };
    // Past the end, the last sample blends into silence: 0.8125 s is sample 6.5 and gives 0.65,
    // then 7.5 gives half of 0.7, and 8.5 gives nothing. With loop set, sample 7 is followed by
    // sample 0 instead. A volume of 3 gives the same output as 1, so volume is capped.
    const Case cases[] = {
        {"plain", {ramp, 0.0, 1.0, 1.0f, false}, {0.0f, 0.1f, 0.2f, 0.3f}},
        {"from the middle", {ramp, 0.5, 1.0, 1.0f, false}, {0.4f, 0.5f, 0.6f, 0.7f}},
        {"half volume", {ramp, 0.0, 1.0, 0.5f, false}, {0.0f, 0.05f, 0.1f, 0.15f}},
        {"volume above one", {ramp, 0.0, 1.0, 3.0f, false}, {0.0f, 0.1f, 0.2f, 0.3f}},
        {"double speed", {ramp, 0.0, 2.0, 1.0f, false}, {0.0f, 0.2f, 0.4f, 0.6f}},
        {"half speed interpolates", {ramp, 0.0, 0.5, 1.0f, false}, {0.0f, 0.05f, 0.1f, 0.15f}},
        {"backwards", {ramp, 0.5, -1.0, 1.0f, false}, {0.4f, 0.3f, 0.2f, 0.1f}},
        {"fades out past the end", {ramp, 0.8125, 1.0, 1.0f, false}, {0.65f, 0.35f, 0.0f, 0.0f}},
        {"loops around", {ramp, 0.75, 1.0, 1.0f, true}, {0.6f, 0.7f, 0.0f, 0.1f, 0.2f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSamples(Render(c.voice, c.expected.size()), c.expected);
    }
}

TEST_F(AudioMixerTest, VoicesAddUpAndTheSumIsClamped) {
    AudioClip* loud = AudioClip::Create("loud", std::vector<float>(8, 0.75f), 8);
    std::vector<float> out(2, 0.0f);
    mixer.Add({loud, 0.0, 1.0, 1.0f, false}, out);
    mixer.Add({ramp, 0.0, 1.0, 1.0f, false}, out);
    ExpectSamples(out, {0.75f, 0.85f});
    // The third voice brings the sums to 1.5 and 1.6, above full scale, so both end at 1 after
    // Clamp.
    mixer.Add({loud, 0.0, 1.0, 1.0f, false}, out);
    AudioMixer::Clamp(out);
    ExpectSamples(out, {1.0f, 1.0f});

    // Render produces a span of 0.5 s, which is 4 samples at 8 Hz. The ramp starts at sample 6 and
    // wraps, so the sums are 1.35, 1.45, 0.75 and 0.85, and the first two are clamped.
    const MixVoice voices[] = {{loud, 0.0, 1.0, 1.0f, false}, {ramp, 0.75, 1.0, 1.0f, true}};
    ExpectSamples(mixer.Render(voices, 0.5f), {1.0f, 1.0f, 0.75f, 0.85f});
}

TEST_F(AudioMixerTest, TheModuleMixesEachFrameFromTheSourcePositions) {
    AudioModule& audio = context.runtime().Module<AudioModule>();
    engine::CaptureAudioOutput& capture = audio.CaptureOutput(8);
    auto* source = engine::GameObject::Create("speaker")->AddComponent<AudioSource>();
    source->clip = ramp;
    source->volume = 0.5f;
    // Frames of 0.3 s are 2.4 samples at 8 Hz: the carry keeps the total exact, and each frame
    // starts where the source's clock stands.
    context.Step(5, 0.3f);
    // The frames yield 2, 2, 3, 2 and 3 samples. The third starts at 0.6 s, sample 4.8, so its
    // first value is 0.48 at half volume, 0.24. The fourth starts at sample 7.2, where the fade
    // past the end leaves 0.56, halved to 0.28. The source has ended by the fifth, which is still
    // filled with zeros.
    ExpectSamples(capture.samples(),
                  {0.0f, 0.05f, 0.12f, 0.17f, 0.24f, 0.29f, 0.34f, 0.28f, 0.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioMixerTest, APausedGameIsSilentAndTheNullOutputGetsNothing) {
    AudioModule& audio = context.runtime().Module<AudioModule>();
    engine::CaptureAudioOutput& capture = audio.CaptureOutput(8);
    auto* source = engine::GameObject::Create("speaker")->AddComponent<AudioSource>();
    source->clip = AudioClip::Create("loud", std::vector<float>(8, 0.75f), 8);
    source->loop = true;
    engine::Time::SetTimeScale(0.0f);
    // Two frames of 0.25 s still give 2 samples each, all zero: the output follows the unscaled
    // frame time while the source's clock stands still.
    context.Step(2, 0.25f);
    ExpectSamples(capture.samples(), {0.0f, 0.0f, 0.0f, 0.0f});

    audio.SetOutput(nullptr);
    EXPECT_FALSE(audio.output().wantsSamples());
    engine::Time::SetTimeScale(1.0f);
    context.Step(2, 0.25f);
    // The clock stood at 0 during the pause, so two frames at normal scale bring it to 0.5. It
    // moves although the null output wants no samples.
    EXPECT_FLOAT_EQ(source->time(), 0.5f);
}

// Sets an environment variable for one test and puts back what was there.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            // Copied at once, because setenv may invalidate the pointer that getenv returned.
            old_ = old;
        }
        setenv(name, value, 1);
    }
    ~ScopedEnvironment() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    // A copy would restore the variable a second time, possibly over a later change.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* name_;
    // No value means the variable was unset, which differs from being set to an empty string: the
    // destructor then removes it.
    std::optional<std::string> old_;
};

TEST_F(AudioMixerTest, NoSoundDeviceKeepsTheNullOutputWithoutAnError) {
    // Set before UseDeviceAudio, so that opening the device meets the unknown driver.
    ScopedEnvironment driver("SDL_AUDIODRIVER", "no-such-driver");
    AudioModule& audio = context.runtime().Module<AudioModule>();
    EXPECT_FALSE(engine::UseDeviceAudio(audio));
    EXPECT_FALSE(audio.output().wantsSamples());
    for (const auto& line : context.log().lines()) {
        EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    }
    auto* source = engine::GameObject::Create("speaker")->AddComponent<AudioSource>();
    source->clip = ramp;
    context.Step(2, 0.25f);
    EXPECT_FLOAT_EQ(source->time(), 0.5f);
}

// Marks the child process: the parent test sets it, and the child test skips itself without it, so
// an ordinary run of all tests does not execute its body.
constexpr const char* kNoSoundChildVariable = "RUNNER_NO_SOUND_CHILD";

// Runs in a process of its own (see below), so no earlier test has told of the missing device.
TEST(NoSoundChildProcess, TwoSessionsOpenTheDeviceWithoutOne) {
    if (!std::getenv(kNoSoundChildVariable)) {
        GTEST_SKIP()
            << "runs only as the child of AudioMixerTest.NoSoundDeviceIsToldOncePerProcess";
    }
    ScopedEnvironment driver("SDL_AUDIODRIVER", "no-such-driver");
    // Counted over both sessions. Each makes a new TestContext, so its log is read before the
    // context goes at the end of the pass.
    int told = 0;
    for (int session = 0; session < 2; ++session) {
        TestContext context;
        EXPECT_FALSE(engine::UseDeviceAudio(context.runtime().Module<AudioModule>()));
        for (const auto& line : context.log().lines()) {
            told += line.text.find("sound is off") != std::string::npos ? 1 : 0;
        }
    }
    EXPECT_EQ(told, 1);
}

TEST_F(AudioMixerTest, NoSoundDeviceIsToldOncePerProcess) {
    EXPECT_EQ(
        testing_support::RunTestInChildProcess("NoSoundChildProcess.*", kNoSoundChildVariable, "1"),
        0);
}

TEST_F(AudioMixerTest, TheDummySoundDriverOpensAsADevice) {
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    AudioModule& audio = context.runtime().Module<AudioModule>();
    // Fatal, since the checks below would otherwise describe the null output. SDL's dummy driver
    // needs no hardware, so a device can be opened on a machine without sound.
    ASSERT_TRUE(engine::UseDeviceAudio(audio, 8000));
    EXPECT_TRUE(audio.output().wantsSamples());
    EXPECT_EQ(audio.output().sampleRate(), 8000);
    auto* source = engine::GameObject::Create("speaker")->AddComponent<AudioSource>();
    source->clip = ramp;
    context.Step(2, 0.25f);
    EXPECT_FLOAT_EQ(source->time(), 0.5f);
}

}  // namespace
