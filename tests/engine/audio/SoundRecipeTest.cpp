/*
 * Checks the path of a sound recipe from JSON text to samples, to a clip and finally to a WAV
 * file. SynthesizeSound is tested on inline text and gives samples or an error message, while
 * LoadSoundRecipe is tested on the content folder and gives a clip, or null with a logged error.
 * The last test plays a loaded clip through a source into a capture output, writes the capture
 * with WriteWav and reads it back with the small decoder defined here.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundRecipe.h"
#include "engine/audio/Wav.h"
#include "engine/core/GameObject.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

using engine::AudioClip;
using testing_support::TestContext;
namespace fs = std::filesystem;

namespace {

// Climbs from this source file through audio, engine and tests to the project folder. The path
// comes from __FILE__, so the source tree must still be there when the tests run.
fs::path SoundsFolder() {
    return fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "content" /
           "sounds";
}

// Root mean square, a measure of loudness over the whole span. The sum is kept in double because a
// clip can have many thousands of samples, and an empty span gives 0 instead of dividing by zero.
float Rms(std::span<const float> samples) {
    double sum = 0.0;
    for (float sample : samples) {
        sum += static_cast<double>(sample) * sample;
    }
    return samples.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / samples.size()));
}

// Takes absolute values, so a negative swing counts as well; an empty span gives 0.
float Peak(std::span<const float> samples) {
    float peak = 0.0f;
    for (float sample : samples) {
        peak = std::max(peak, std::abs(sample));
    }
    return peak;
}

TEST(SoundRecipeTest, ShippedRecipesRenderAudibleSoundsOfTheirLength) {
    struct Case {
        const char* file;
        float minLength;
        float maxLength;
    };
    // The music loop is four bars of four beats at 116 beats per minute.
    const float bars = 16.0f * 60.0f / 116.0f;
    // For the loop, 16 beats at 116 per minute last about 8.276 s. The margin of 1e-4 s leaves
    // room for rounding to whole samples, which are about 4.5e-5 s apart at 22050 Hz.
    const Case cases[] = {
        {"hit.json", 0.1f, 0.4f},
        {"kick.json", 0.2f, 0.5f},
        {"zombie_death.json", 0.6f, 1.5f},
        {"music_loop.json", bars - 1e-4f, bars + 1e-4f},
    };
    TestContext context;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        AudioClip* clip = engine::LoadSoundRecipe(SoundsFolder() / c.file);
        // Fatal, because the checks below use the clip. The message shows the last log line, and
        // an empty log is handled apart since back() needs an element.
        ASSERT_NE(clip, nullptr) << (context.log().lines().empty()
                                         ? std::string()
                                         : context.log().lines().back().text);
        EXPECT_GE(clip->length(), c.minLength);
        EXPECT_LE(clip->length(), c.maxLength);
        // The lower limit catches a silent render, the upper one samples beyond full scale.
        EXPECT_GT(Rms(clip->samples()), 0.02f);
        EXPECT_LE(Peak(clip->samples()), 1.0f);
    }
}

TEST(SoundRecipeTest, RenderingIsDeterministicAndLoopsWrapAround) {
    // At 60 beats per minute a step lasts 1 s, so one bar of two beats is 2000 samples at 1000 Hz.
    // The x is the second step: its note runs from 1.0 s to 2.5 s, and the last 0.5 s lands on
    // samples 0 to 499. The comment line is part of the recipe text, so the parser has to accept
    // comments.
    const std::string recipe = R"({
        "sampleRate": 1000, "seed": 5, "loop": true,
        "tempo": { "bpm": 60, "stepsPerBeat": 1, "beatsPerBar": 2, "bars": 1 },
        // A note on the last step, longer than the step: its tail wraps to the start.
        "tracks": [ { "pattern": ".x", "wave": "noise", "duration": 1.5, "sustain": 1.0 } ]
    })";
    std::string error;
    auto first = engine::SynthesizeSound(recipe, error);
    auto second = engine::SynthesizeSound(recipe, error);
    ASSERT_TRUE(first) << error;
    ASSERT_TRUE(second) << error;
    // Compared exactly, which noise passes only if both runs draw the same random sequence.
    EXPECT_EQ(first->samples, second->samples);
    ASSERT_EQ(first->samples.size(), 2000u);
    EXPECT_TRUE(first->loop);
    EXPECT_GT(Rms(std::span(first->samples).first(500)), 0.1f);
    // Samples 600 to 999 lie after the wrapped tail and before the note, so they must be exactly
    // zero.
    EXPECT_EQ(Rms(std::span(first->samples).subspan(600, 400)), 0.0f);
}

TEST(SoundRecipeTest, MalformedRecipesNameTheField) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Each message starts with the path of the offending field, with indexes counted from 0. An
    // empty tempo object passes, as the pattern is what gets reported there, while a bad tempo is
    // reported even when there are no tracks. The number 1e400 is too large for a double and is
    // reported as out of range.
    const Case cases[] = {
        {R"({"notes": [{"wave": "sine"}, {"wave": "sinus"}]})",
         "notes[1].wave: expected sine, square, saw, triangle or noise"},
        {R"({"notes": [{"pitch": 3}]})", "notes[0].pitch: unknown field"},
        {R"({"volume": "loud"})", "volume: expected a number"},
        {R"({"notes": [{"sustain": 2}]})", "notes[0].sustain: out of range"},
        {R"({"tracks": [{"pattern": "x"}]})", "tempo: needed by tracks"},
        {R"({"tempo": {}, "tracks": [{"pattern": "x-x"}]})",
         "tracks[0].pattern: only x (hit) and . (rest) are allowed"},
        {R"({"tempo": {"bpm": 0}, "tracks": []})", "tempo.bpm: out of range"},
        {R"({"loop": 1})", "loop: expected true or false"},
        {R"([1, 2])", "recipe: expected an object"},
        {R"({"notes": [{"wave": "sine"}, {"volume": 1e400}]})", "notes[1].volume: out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        EXPECT_FALSE(engine::SynthesizeSound(c.json, error));
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    // Incomplete JSON has no field to name, so only the presence of a message is required.
    EXPECT_FALSE(engine::SynthesizeSound("{ \"notes\": [", error));
    EXPECT_FALSE(error.empty());
}

TEST(SoundRecipeTest, ABrokenFileIsLoggedAndGivesNoClip) {
    TestContext context;
    EXPECT_EQ(engine::LoadSoundRecipe(SoundsFolder() / "missing.json"), nullptr);
    ASSERT_FALSE(context.log().lines().empty());
    EXPECT_EQ(context.log().lines().back().level, engine::LogLevel::Error);
}

// The WAV file's header fields and its samples decoded back to floats.
struct Wav {
    // The fields stay zero until a header has been accepted, so a rejected file fails the checks
    // made on them.
    std::uint16_t format = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t bits = 0;
    std::vector<float> samples;
};

// Starts with the highest byte and shifts it up: the bytes 0x22 0x56 give 0x56, then 0x5622, which
// is 22050. There is no bounds check, so at + size must not exceed the file's length, and size is
// at most 4.
std::uint32_t LittleEndian(const std::vector<unsigned char>& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    }
    return value;
}

Wav ReadWav(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file),
                                           std::istreambuf_iterator<char>()};
    Wav wav;
    // Accepts only the plain 44-byte header, with data right after a 16-byte fmt chunk. The length
    // test must come first: it guards the fixed offsets and the subtractions of 8 and 44, which
    // would wrap around on a shorter file. A file that cannot be opened has no bytes and ends here
    // too.
    if (bytes.size() < 44 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
        std::string(bytes.begin() + 8, bytes.begin() + 16) != "WAVEfmt " ||
        std::string(bytes.begin() + 36, bytes.begin() + 40) != "data" ||
        LittleEndian(bytes, 4, 4) != bytes.size() - 8 ||
        LittleEndian(bytes, 40, 4) != bytes.size() - 44) {
        return wav;
    }
    wav.format = static_cast<std::uint16_t>(LittleEndian(bytes, 20, 2));
    wav.channels = static_cast<std::uint16_t>(LittleEndian(bytes, 22, 2));
    wav.sampleRate = LittleEndian(bytes, 24, 4);
    wav.bits = static_cast<std::uint16_t>(LittleEndian(bytes, 34, 2));
    for (std::size_t at = 44; at + 1 < bytes.size(); at += 2) {
        // The cast restores the sign, so 0xFFFF reads as -1. Dividing by 32767 maps the largest
        // positive value to 1.
        const auto value = static_cast<std::int16_t>(LittleEndian(bytes, at, 2));
        wav.samples.push_back(static_cast<float>(value) / 32767.0f);
    }
    return wav;
}

TEST(SoundRecipeTest, ARecipeRenderedThroughTheMixerMakesAWavOfItsLengthAndLevel) {
    TestContext context;
    AudioClip* clip = engine::LoadSoundRecipe(SoundsFolder() / "music_loop.json");
    ASSERT_NE(clip, nullptr);
    engine::CaptureAudioOutput& capture =
        context.runtime().Module<engine::AudioModule>().CaptureOutput(22050);
    auto* source = engine::GameObject::Create("music")->AddComponent<engine::AudioSource>();
    source->clip = clip;
    source->volume = 0.5f;
    source->loop = true;
    context.Simulate(2.0f);

    // The process id keeps test runs going on at the same time from sharing a file.
    const fs::path path =
        fs::temp_directory_path() / ("runner-music-" + std::to_string(getpid()) + ".wav");
    ASSERT_TRUE(engine::WriteWav(path, capture.samples(), 22050));
    const Wav wav = ReadWav(path);
    fs::remove(path);

    EXPECT_EQ(wav.format, 1);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.sampleRate, 22050u);
    EXPECT_EQ(wav.bits, 16);
    // 120 frames of 1/60 s.
    EXPECT_NEAR(static_cast<double>(wav.samples.size()), 2.0 * 22050, 1.0);
    // Half volume of the clip's own level over the same two seconds (same sample rate, so the
    // mix reproduces the clip up to rounding to 16 bits).
    const std::span<const float> clipSamples(clip->samples());
    // The clip lasts about 8.3 s, so its first two seconds exist and the loop does not wrap within
    // them.
    const float expected = 0.5f * Rms(clipSamples.first(wav.samples.size()));
    // Without this limit, a silent clip would match a silent mix.
    EXPECT_GT(expected, 0.02f);
    EXPECT_NEAR(Rms(wav.samples), expected, 0.01f * expected + 1e-4f);
}

}  // namespace
