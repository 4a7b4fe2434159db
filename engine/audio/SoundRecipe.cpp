/*
 * Turns a JSON recipe into samples. Checked fields are read into a flat list of notes, those of
 * "notes" first and then one for each hit of a track's pattern. Each note is added into a single
 * buffer through its oscillator, filters and envelope, and the sum is scaled and clamped. Bad
 * fields are thrown as RecipeError and become an error string in SynthesizeSound, which
 * LoadSoundRecipe logs. The notes share one random generator, so their order is part of the
 * result.
 */
#include "engine/audio/SoundRecipe.h"
#include "engine/core/FileRead.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/json/JsonText.h"
#include "engine/math/Math.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <stdexcept>

namespace engine {
namespace {

using Json = nlohmann::json;

// Carries the path of the offending field up to the caller.
struct RecipeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// Times are in seconds. duration is how long the gate stays open, attack and decay run inside it,
// and release comes on top, so a note lasts duration + release.
struct Instrument {
    Wave wave = Wave::Sine;
    float frequency = 440.0f;
    float frequencyEnd = 440.0f;
    float duration = 0.1f;
    float attack = 0.005f;
    float decay = 0.1f;
    float sustain = 1.0f;
    float release = 0.05f;
    float volume = 1.0f;
    float lowpass = 0.0f;   // Hz; 0 for none
    float highpass = 0.0f;  // Hz; 0 for none
};

struct Note {
    Instrument instrument;
    double at = 0.0;
};

// Gives "notes[1].wave" for a field of an entry, and the bare key at the top level, where `where`
// is empty.
std::string FieldPath(const std::string& where, std::string_view key) {
    return (where.empty() ? "" : where + ".") + std::string(key);
}

// Has to list what ReadInstrument reads: a key missing here is refused by CheckKeys as unknown
// before it could be read.
constexpr std::array<std::string_view, 11> kInstrumentKeys = {
    "wave",    "frequency", "frequencyEnd", "duration", "attack",  "decay",
    "sustain", "release",   "volume",       "lowpass",  "highpass"};

// Refuses fields outside `allowed` (and the instrument fields, for entries that play one).
void CheckKeys(const Json& object, const std::string& where,
               std::initializer_list<std::string_view> allowed, bool instrument = false) {
    if (!object.is_object()) {
        throw RecipeError((where.empty() ? "recipe" : where) + ": expected an object");
    }
    auto listed = [](const auto& list, const std::string& key) {
        return std::find(list.begin(), list.end(), key) != list.end();
    };
    for (const auto& [key, value] : object.items()) {
        if (!listed(allowed, key) && !(instrument && listed(kInstrumentKeys, key))) {
            throw RecipeError(FieldPath(where, key) + ": unknown field");
        }
    }
}

// Reads an optional number: a missing field gives the fallback, which is not held against the
// range; a present one has to lie within min and max, both included.
float Number(const Json& object, const std::string& where, std::string_view key, float fallback,
             float min, float max) {
    const auto it = object.find(key);
    if (it == object.end()) {
        return fallback;
    }
    if (!it->is_number()) {
        throw RecipeError(FieldPath(where, key) + ": expected a number");
    }
    const float value = it->get<float>();
    // Negated so that a NaN, for which both comparisons are false, is refused as well.
    if (!(value >= min && value <= max)) {
        throw RecipeError(FieldPath(where, key) + ": out of range");
    }
    return value;
}

constexpr float kHuge = 1.0e6f;
Instrument ReadInstrument(const Json& object, const std::string& where) {
    Instrument instrument;
    if (const auto it = object.find("wave"); it != object.end()) {
        const std::string name = it->is_string() ? it->get<std::string>() : "";
        if (name == "sine") {
            instrument.wave = Wave::Sine;
        } else if (name == "square") {
            instrument.wave = Wave::Square;
        } else if (name == "saw") {
            instrument.wave = Wave::Saw;
        } else if (name == "triangle") {
            instrument.wave = Wave::Triangle;
        } else if (name == "noise") {
            instrument.wave = Wave::Noise;
        } else {
            throw RecipeError(FieldPath(where, "wave") +
                              ": expected sine, square, saw, triangle or noise");
        }
    }
    instrument.frequency = Number(object, where, "frequency", 440.0f, 0.0f, kHuge);
    // Falls back on the frequency just read, so leaving it out means a steady pitch; the two reads
    // cannot be swapped.
    instrument.frequencyEnd =
        Number(object, where, "frequencyEnd", instrument.frequency, 0.0f, kHuge);
    instrument.duration = Number(object, where, "duration", 0.1f, 0.0f, 600.0f);
    instrument.attack = Number(object, where, "attack", 0.005f, 0.0f, 60.0f);
    instrument.decay = Number(object, where, "decay", 0.1f, 0.0f, 60.0f);
    instrument.sustain = Number(object, where, "sustain", 1.0f, 0.0f, 1.0f);
    instrument.release = Number(object, where, "release", 0.05f, 0.0f, 60.0f);
    instrument.volume = Number(object, where, "volume", 1.0f, 0.0f, 1.0f);
    instrument.lowpass = Number(object, where, "lowpass", 0.0f, 0.0f, kHuge);
    instrument.highpass = Number(object, where, "highpass", 0.0f, 0.0f, kHuge);
    return instrument;
}

// Linear attack, decay to the sustain level, hold while the gate is open, linear release.
float Envelope(const Instrument& in, float t) {
    // Level while the gate is open. A zero attack or decay fails its comparison and is skipped, so
    // neither divides by zero. With attack 0.1, decay 0.2 and sustain 0.5, the level at 0.2 s is 1
    // - 0.5 * 0.1 / 0.2 = 0.75.
    auto gated = [&in](float at) {
        if (at < in.attack) {
            return at / in.attack;
        }
        at -= in.attack;
        if (at < in.decay) {
            return 1.0f - (1.0f - in.sustain) * at / in.decay;
        }
        return in.sustain;
    };
    if (t < in.duration) {
        return gated(t);
    }
    if (in.release <= 0.0f) {
        return 0.0f;
    }
    // Release starts from the level reached when the gate closes, not from sustain, so a short
    // note does not jump. With duration 0.1, attack 0.2 and release 0.05, it falls from 0.5 and is
    // at 0.25 at 0.125 s.
    return gated(in.duration) * std::max(0.0f, 1.0f - (t - in.duration) / in.release);
}

// One-pole filter coefficient for a cut-off frequency.
float PoleCoefficient(float cutoff, int sampleRate) {
    // The share of the gap to the input that the filter closes per sample: near 0 for low
    // cut-offs, near 1 for high ones. 1000 Hz at 22050 Hz gives about 0.25.
    return 1.0f - std::exp(-2.0f * math::kPi * cutoff / static_cast<float>(sampleRate));
}

// Adds one note to what `out` already holds. Time, phase and filter state follow the note, not the
// buffer position, so they run on unbroken when a looping note wraps to the start.
void RenderNote(const Note& note, int sampleRate, bool wrap, RandomGenerator& noise,
                std::vector<float>& out) {
    const Instrument& in = note.instrument;
    const auto total = static_cast<std::ptrdiff_t>(out.size());
    const auto first = static_cast<std::ptrdiff_t>(std::llround(note.at * sampleRate));
    const auto count = static_cast<std::ptrdiff_t>(
        std::ceil(static_cast<double>(in.duration + in.release) * sampleRate));
    // Neutral values for a filter that is off: 1 makes `low` equal the input, and 0 leaves
    // `highBase` at 0, so nothing is subtracted.
    const float lowA = in.lowpass > 0.0f ? PoleCoefficient(in.lowpass, sampleRate) : 1.0f;
    const float highA = in.highpass > 0.0f ? PoleCoefficient(in.highpass, sampleRate) : 0.0f;
    const float glide = in.frequency > 0.0f ? in.frequencyEnd / in.frequency : 1.0f;
    double phase = 0.0;
    float low = 0.0f;
    float highBase = 0.0f;
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        std::ptrdiff_t index = first + i;
        if (index >= total) {
            // A one-shot note ends with the buffer. The empty check also keeps the modulo below
            // from dividing by zero; there, 1200 in a buffer of 1000 lands on 200.
            if (!wrap || total == 0) {
                return;
            }
            index %= total;
        }
        const float t = static_cast<float>(i) / static_cast<float>(sampleRate);
        const float progress = in.duration > 0.0f ? std::min(1.0f, t / in.duration) : 1.0f;
        // The glide is geometric, equal ratios in equal times: from 440 to 880 the midpoint is 440
        // * sqrt(2), about 622 Hz. After the gate closes the end frequency holds.
        const float frequency = in.frequency * std::pow(glide, progress);
        float value = 0.0f;
        const auto p = static_cast<float>(phase);
        switch (in.wave) {
            case Wave::Sine:
                value = std::sin(2.0f * math::kPi * p);
                break;
            case Wave::Square:
                value = p < 0.5f ? 1.0f : -1.0f;
                break;
            case Wave::Saw:
                value = 2.0f * p - 1.0f;
                break;
            case Wave::Triangle:
                value = 1.0f - 4.0f * std::abs(p - 0.5f);
                break;
            case Wave::Noise:
                // Ignores the phase and takes one number per sample, so a note's length shifts
                // what later noise notes draw.
                value = noise.Range(-1.0f, 1.0f);
                break;
        }
        // Phase counts cycles and is summed sample by sample; computing it as time times the
        // current frequency would bend the pitch during a glide. Dropping whole cycles keeps it
        // small.
        phase += static_cast<double>(frequency) / sampleRate;
        phase -= std::floor(phase);
        low += lowA * (value - low);
        value = low;
        // `highBase` follows the slow part of the low-passed signal; taking it away leaves what
        // lies above the cut-off.
        highBase += highA * (value - highBase);
        value -= highBase;
        out[static_cast<std::size_t>(index)] += value * in.volume * Envelope(in, t);
    }
}

SynthesizedSound Synthesize(const Json& recipe) {
    CheckKeys(recipe, "",
              {"sampleRate", "volume", "seed", "length", "loop", "tempo", "notes", "tracks"});
    SynthesizedSound sound;
    sound.sampleRate =
        static_cast<int>(Number(recipe, "", "sampleRate", 22050.0f, 1000.0f, 192000.0f));
    const float master = Number(recipe, "", "volume", 1.0f, 0.0f, 4.0f);
    const auto seed = static_cast<std::uint32_t>(Number(recipe, "", "seed", 1.0f, 0.0f, 1.0e9f));
    if (const auto it = recipe.find("loop"); it != recipe.end()) {
        if (!it->is_boolean()) {
            throw RecipeError("loop: expected true or false");
        }
        sound.loop = it->get<bool>();
    }

    std::vector<Note> notes;
    if (const auto it = recipe.find("notes"); it != recipe.end()) {
        if (!it->is_array()) {
            throw RecipeError("notes: expected an array");
        }
        for (std::size_t i = 0; i < it->size(); ++i) {
            const std::string where = "notes[" + std::to_string(i) + "]";
            const Json& entry = (*it)[i];
            CheckKeys(entry, where, {"at"}, true);
            notes.push_back(
                {ReadInstrument(entry, where), Number(entry, where, "at", 0.0f, 0.0f, 600.0f)});
        }
    }

    double patternLength = 0.0;
    if (const auto it = recipe.find("tracks"); it != recipe.end()) {
        const auto tempo = recipe.find("tempo");
        if (tempo == recipe.end()) {
            throw RecipeError("tempo: needed by tracks");
        }
        CheckKeys(*tempo, "tempo", {"bpm", "stepsPerBeat", "beatsPerBar", "bars"});
        const float bpm = Number(*tempo, "tempo", "bpm", 120.0f, 1.0f, 1000.0f);
        const int stepsPerBeat =
            static_cast<int>(Number(*tempo, "tempo", "stepsPerBeat", 4.0f, 1.0f, 64.0f));
        const int beatsPerBar =
            static_cast<int>(Number(*tempo, "tempo", "beatsPerBar", 4.0f, 1.0f, 64.0f));
        const int bars = static_cast<int>(Number(*tempo, "tempo", "bars", 1.0f, 1.0f, 1024.0f));
        // 120 bpm with 4 steps per beat gives 0.125 s a step; 4 beats and 1 bar make 16 steps, a
        // pattern of 2 s.
        const double step = 60.0 / bpm / stepsPerBeat;
        const int steps = stepsPerBeat * beatsPerBar * bars;
        patternLength = step * steps;
        if (!it->is_array()) {
            throw RecipeError("tracks: expected an array");
        }
        for (std::size_t i = 0; i < it->size(); ++i) {
            const std::string where = "tracks[" + std::to_string(i) + "]";
            const Json& entry = (*it)[i];
            CheckKeys(entry, where, {"pattern", "pitches"}, true);
            const Instrument instrument = ReadInstrument(entry, where);
            const auto pattern = entry.find("pattern");
            if (pattern == entry.end() || !pattern->is_string() ||
                pattern->get<std::string>().empty()) {
                throw RecipeError(where + ".pattern: expected a non-empty string of x and .");
            }
            const std::string hits = pattern->get<std::string>();
            if (hits.find_first_not_of("x.") != std::string::npos) {
                throw RecipeError(where + ".pattern: only x (hit) and . (rest) are allowed");
            }
            std::vector<float> pitches;
            if (const auto list = entry.find("pitches"); list != entry.end()) {
                if (!list->is_array() || list->empty()) {
                    throw RecipeError(where + ".pitches: expected a non-empty array of Hz");
                }
                for (const Json& pitch : *list) {
                    if (!pitch.is_number() || pitch.get<float>() <= 0.0f) {
                        throw RecipeError(where + ".pitches: expected a non-empty array of Hz");
                    }
                    pitches.push_back(pitch.get<float>());
                }
            }
            std::size_t hit = 0;
            for (int s = 0; s < steps; ++s) {
                // The string repeats until the bars are filled, or is cut if longer: "x..." over
                // 16 steps hits at 0, 4, 8 and 12.
                if (hits[static_cast<std::size_t>(s) % hits.size()] != 'x') {
                    continue;
                }
                Note note{instrument, step * s};
                if (!pitches.empty()) {
                    // Pitches advance per hit, not per step, so rests use none up; the list starts
                    // over when it runs out.
                    const float pitch = pitches[hit % pitches.size()];
                    // Keeps the instrument's glide as a ratio: 440 to 220 is 0.5, so a pitch of
                    // 600 ends at 300. A frequency of 0 has no ratio, and the pitch stays steady.
                    const float ratio = instrument.frequency > 0.0f
                                            ? instrument.frequencyEnd / instrument.frequency
                                            : 1.0f;
                    note.instrument.frequency = pitch;
                    note.instrument.frequencyEnd = pitch * ratio;
                }
                ++hit;
                notes.push_back(note);
            }
        }
    }

    double length = patternLength;
    // An explicit length wins, even 0, then the pattern's. Without tracks patternLength is still
    // 0, and the end of the last note decides, release included.
    if (recipe.contains("length")) {
        length = Number(recipe, "", "length", 0.0f, 0.0f, 600.0f);
    } else if (patternLength == 0.0) {
        for (const Note& note : notes) {
            length = std::max(length, note.at + note.instrument.duration + note.instrument.release);
        }
    }
    sound.samples.assign(static_cast<std::size_t>(std::llround(length * sound.sampleRate)), 0.0f);
    RandomGenerator noise(seed);
    for (const Note& note : notes) {
        RenderNote(note, sound.sampleRate, sound.loop, noise, sound.samples);
    }
    // The master volume acts on the finished sum, so several loud notes can be brought back under
    // the clamp.
    for (float& sample : sound.samples) {
        sample = std::clamp(sample * master, -1.0f, 1.0f);
    }
    return sound;
}

// "/notes/1/volume" as recipe errors name fields: "notes[1].volume".
std::string FieldName(std::string_view pointer) {
    std::string name;
    std::size_t at = 0;
    while (at < pointer.size()) {
        // With no further slash find gives npos, which min turns into the end of the text.
        const std::size_t end = std::min(pointer.find('/', at + 1), pointer.size());
        const std::string_view segment = pointer.substr(at + 1, end - at - 1);
        const bool index =
            !segment.empty() && std::all_of(segment.begin(), segment.end(),
                                            [](char c) { return c >= '0' && c <= '9'; });
        if (index) {
            name += "[" + std::string(segment) + "]";
        } else {
            name += (name.empty() ? "" : ".") + std::string(segment);
        }
        at = end;
    }
    return name.empty() ? "recipe" : name;
}

}  // namespace

std::optional<SynthesizedSound> SynthesizeSound(std::string_view json, std::string& error) {
    JsonTextError unreadable;
    std::optional<Json> parsed = ParseJsonText<Json>(json, unreadable);
    if (!parsed) {
        // Malformed text is reported by its position; otherwise the error is a value out of range,
        // named by its path.
        error = unreadable.malformed
                    ? "line " + std::to_string(unreadable.line) + ", column " +
                          std::to_string(unreadable.column) + ": " + unreadable.message
                    : FieldName(unreadable.path) + ": out of range";
        return std::nullopt;
    }
    const Json& recipe = *parsed;
    try {
        return Synthesize(recipe);
    } catch (const RecipeError& bad) {
        error = bad.what();
        return std::nullopt;
    }
}

AudioClip* LoadSoundRecipe(const std::filesystem::path& path) {
    std::string error;
    const std::optional<std::string> text = ReadWholeFile(path, error);
    if (!text) {
        Log::Error(Log::Compose("Sound recipe {0}: cannot be read: {1}", path.string(), error));
        return nullptr;
    }
    std::optional<SynthesizedSound> sound = SynthesizeSound(*text, error);
    if (!sound) {
        Log::Error(Log::Compose("Sound recipe {0}: {1}", path.string(), error));
        return nullptr;
    }
    // Only the samples and their rate go into the clip. The recipe's loop has wrapped the note
    // tails by now, but repeating the clip is up to AudioSource::loop.
    return AudioClip::Create(path.stem().string(), std::move(sound->samples), sound->sampleRate);
}

}  // namespace engine
