/*
 * Turns input between text, one JSON object per line, and a time-ordered list of events, and plays
 * such a list onto InputDevice. Parse refuses the whole text at the first bad line, while Add,
 * used during a run, bends values into range instead of failing. Both keep times from going
 * backwards, which lets the player walk the list once with a single index. Frame and Screen events
 * carry data about the run and touch no device; FrameTimes and ScreenSize read them back.
 */
#include "engine/input/InputTimeline.h"
#include "engine/core/FileRead.h"

#include "engine/json/JsonText.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

using Kind = TimedInput::Kind;
using Json = nlohmann::json;

constexpr std::array<std::pair<Kind, std::string_view>, 10> kEventNames{{
    {Kind::PointerDown, "pointerDown"},
    {Kind::PointerMove, "pointerMove"},
    {Kind::PointerUp, "pointerUp"},
    {Kind::TouchDown, "touchDown"},
    {Kind::TouchMove, "touchMove"},
    {Kind::TouchUp, "touchUp"},
    {Kind::KeyDown, "keyDown"},
    {Kind::KeyUp, "keyUp"},
    {Kind::Frame, "frame"},
    {Kind::Screen, "screen"},
}};

std::string_view EventName(Kind kind) {
    for (const auto& [k, name] : kEventNames) {
        if (k == kind) {
            return name;
        }
    }
    return "";
}

bool IsPointer(Kind kind) {
    return kind == Kind::PointerDown || kind == Kind::PointerMove || kind == Kind::PointerUp;
}
bool IsTouch(Kind kind) {
    return kind == Kind::TouchDown || kind == Kind::TouchMove || kind == Kind::TouchUp;
}
bool IsKey(Kind kind) {
    return kind == Kind::KeyDown || kind == Kind::KeyUp;
}

// What a timeline may hold: whatever is read here, ToJsonLines writes back to the same values.
constexpr double kMaxTime = 1e6;        // seconds: eleven days of play
constexpr double kMaxCoordinate = 1e5;  // Screen pixels, beyond any screen on either side
constexpr double kMaxFrameTime = 1.0;   // seconds
// The floor Add uses, since ParseEvent refuses a dt of 0: a frame of no length is kept as
// 0.000001.
constexpr double kMinFrameTime = 1e-6;
constexpr std::int64_t kMaxFingerId = 1000000;

// Reads a number field within [low, high]; an error text when it is missing or outside.
std::string ReadNumber(const Json& line, const char* field, double low, double high, double& out) {
    auto it = line.find(field);
    if (it == line.end()) {
        return std::string("missing \"") + field + "\"";
    }
    if (!it->is_number() || !std::isfinite(it->get<double>())) {
        return std::string("\"") + field + "\" must be a finite number";
    }
    out = it->get<double>();
    // Both ends are allowed. out already holds the value when it is refused, so callers must look
    // at the returned text first.
    if (out < low || out > high) {
        return fmt::format("\"{}\" is {}, outside {}..{}", field, out, low, high);
    }
    return {};
}

// Returns the reason for refusing the line, or an empty string when it is good. t and event are
// required of every line, and the kind then decides which other fields are; unknown fields are
// ignored. On an error the event may be half filled, so the caller drops it.
std::string ParseEvent(const Json& line, TimedInput& event) {
    if (!line.is_object()) {
        return "each line must be a JSON object";
    }
    double time = 0.0;
    if (std::string error = ReadNumber(line, "t", 0.0, kMaxTime, time); !error.empty()) {
        return error;
    }
    event.time = time;
    auto name = line.find("event");
    if (name == line.end() || !name->is_string()) {
        return "missing \"event\" name";
    }
    const std::string eventName = name->get<std::string>();
    bool known = false;
    for (const auto& [kind, text] : kEventNames) {
        if (text == eventName) {
            event.kind = kind;
            known = true;
        }
    }
    if (!known) {
        return "unknown event \"" + eventName + "\"";
    }
    if (IsPointer(event.kind) || IsTouch(event.kind)) {
        double x = 0.0;
        double y = 0.0;
        for (auto [field, value] : {std::pair{"x", &x}, std::pair{"y", &y}}) {
            if (std::string error =
                    ReadNumber(line, field, -kMaxCoordinate, kMaxCoordinate, *value);
                !error.empty()) {
                return error;
            }
        }
        event.position = {static_cast<float>(x), static_cast<float>(y)};
    }
    if (IsTouch(event.kind)) {
        auto id = line.find("id");
        if (id == line.end()) {
            return "missing \"id\" of the finger (a whole number from 0)";
        }
        // Compared as 64 bits before it is taken as an int, so that 3000000000 is refused and not
        // wrapped into some other finger. 1.0 is refused too, since the JSON library keeps it as a
        // floating-point number.
        if (!id->is_number_integer() || id->get<std::int64_t>() < 0 ||
            id->get<std::int64_t>() > kMaxFingerId) {
            return fmt::format("\"id\" of the finger is {}, not a whole number from 0 to {}",
                               id->dump(), kMaxFingerId);
        }
        event.fingerId = id->get<int>();
    }
    if (IsKey(event.kind)) {
        auto key = line.find("key");
        if (key == line.end() || !key->is_string()) {
            return "missing \"key\" name";
        }
        auto code = KeyFromName(key->get<std::string>());
        if (!code) {
            return "unknown key \"" + key->get<std::string>() + "\"";
        }
        event.key = *code;
    }
    if (event.kind == Kind::Frame) {
        double dt = 0.0;
        if (std::string error = ReadNumber(line, "dt", 0.0, kMaxFrameTime, dt); !error.empty()) {
            return error;
        }
        // ReadNumber lets its lower bound through, so 0 needs a test of its own.
        if (dt <= 0.0) {
            return "\"dt\" must be positive";
        }
        event.frameTime = static_cast<float>(dt);
    }
    if (event.kind == Kind::Screen) {
        for (auto [field, value] :
             {std::pair{"width", &event.screenWidth}, std::pair{"height", &event.screenHeight}}) {
            auto it = line.find(field);
            if (it == line.end() || !it->is_number_integer() || it->get<std::int64_t>() < 1 ||
                it->get<std::int64_t>() > 16384) {
                return std::string("\"") + field +
                       "\" must be a whole number of pixels, 1 to 16384";
            }
            *value = it->get<int>();
        }
    }
    return {};
}

// A JSON object cannot begin with # or //, so no event is lost to this test. The \r in the set
// makes an empty line of a file with Windows line ends count as blank.
bool IsBlankOrComment(std::string_view line) {
    std::size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string_view::npos) {
        return true;
    }
    line.remove_prefix(start);
    return line.starts_with("//") || line.starts_with("#");
}

}  // namespace

InputTimeline::ParseResult InputTimeline::Parse(std::string_view text,
                                                std::string_view sourceName) {
    InputTimeline timeline;
    std::size_t lineNumber = 0;
    std::size_t position = 0;
    // The <= gives a last pass for the text after the final newline. For "a\nb", of size 3, the
    // lines start at 0 and 2, and the missing newline then sets position to 4, which ends the
    // loop.
    while (position <= text.size()) {
        std::size_t end = text.find('\n', position);
        std::string_view line = text.substr(
            position, end == std::string_view::npos ? text.size() - position : end - position);
        position = end == std::string_view::npos ? text.size() + 1 : end + 1;
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the file.
        ++lineNumber;
        if (IsBlankOrComment(line)) {
            continue;
        }
        auto fail = [&](const std::string& what) {
            return ParseResult{std::nullopt, std::string(sourceName) + ":" +
                                                 std::to_string(lineNumber) + ": " + what};
        };
        JsonTextError unreadable;
        std::optional<Json> parsed = ParseJsonText<Json>(line, unreadable);
        if (!parsed) {
            return fail(unreadable.malformed ? "malformed JSON" : unreadable.message);
        }
        const Json& json = *parsed;
        TimedInput event;
        if (std::string error = ParseEvent(json, event); !error.empty()) {
            return fail(error);
        }
        // Equal times pass and keep the order of the lines, as several events may fall in one
        // frame. Comparing with the last event is enough, since those before it are already in
        // order.
        if (!timeline.events_.empty() && event.time < timeline.events_.back().time) {
            return fail("time goes backwards (" + std::to_string(event.time) + " after " +
                        std::to_string(timeline.events_.back().time) + ")");
        }
        timeline.events_.push_back(event);
    }
    return ParseResult{std::move(timeline), {}};
}

InputTimeline::ParseResult InputTimeline::Load(const std::filesystem::path& file) {
    std::string why;
    const std::optional<std::string> content = ReadWholeFile(file, why);
    if (!content) {
        return ParseResult{std::nullopt, file.string() + ": cannot be read: " + why};
    }
    return Parse(*content, file.string());
}

namespace {

// Clamps, and also gives NaN a place: infinity becomes high, while minus infinity and NaN become
// low, since NaN > 0 is false.
double Within(double value, double low, double high) {
    return std::isfinite(value) ? std::clamp(value, low, high) : (value > 0 ? high : low);
}

}  // namespace

void InputTimeline::Add(const TimedInput& event) {
    // Kept within what Parse reads, so that the written form always reads back.
    TimedInput kept = event;
    kept.time = Within(event.time, 0.0, kMaxTime);
    if (!events_.empty()) {
        // A late stamp is raised to the last one: 4.9 after 5.0 is kept as 5.0. The last one is
        // itself within kMaxTime, so the result is too.
        kept.time = std::max(kept.time, events_.back().time);
    }
    kept.position = {static_cast<float>(Within(event.position.x, -kMaxCoordinate, kMaxCoordinate)),
                     static_cast<float>(Within(event.position.y, -kMaxCoordinate, kMaxCoordinate))};
    kept.fingerId = static_cast<int>(Within(event.fingerId, 0, kMaxFingerId));
    kept.frameTime = static_cast<float>(Within(event.frameTime, kMinFrameTime, kMaxFrameTime));
    events_.push_back(kept);
}

std::vector<float> InputTimeline::FrameTimes() const {
    std::vector<float> frames;
    for (const TimedInput& event : events_) {
        if (event.kind == Kind::Frame) {
            frames.push_back(event.frameTime);
        }
    }
    return frames;
}

std::optional<std::pair<int, int>> InputTimeline::ScreenSize() const {
    // The first Screen event wins; later ones, from a resize say, are not looked at.
    for (const TimedInput& event : events_) {
        if (event.kind == Kind::Screen) {
            return std::pair{event.screenWidth, event.screenHeight};
        }
    }
    return std::nullopt;
}

// Writes for each kind the fields ParseEvent asks of it, such as
// {"event":"keyDown","key":"A","t":1.5}. Every line ends in a newline, the last too; Parse skips
// the empty rest.
std::string InputTimeline::ToJsonLines() const {
    std::string out;
    for (const TimedInput& event : events_) {
        Json line;
        line["t"] = event.time;
        line["event"] = EventName(event.kind);
        if (IsPointer(event.kind) || IsTouch(event.kind)) {
            // The float widens to a double without loss, and dump writes enough digits to read the
            // same value back.
            line["x"] = event.position.x;
            line["y"] = event.position.y;
        }
        if (IsTouch(event.kind)) {
            line["id"] = event.fingerId;
        }
        if (IsKey(event.kind)) {
            line["key"] = KeyName(event.key);
        }
        if (event.kind == Kind::Frame) {
            line["dt"] = event.frameTime;
        }
        if (event.kind == Kind::Screen) {
            line["width"] = event.screenWidth;
            line["height"] = event.screenHeight;
        }
        out += line.dump();
        out += '\n';
    }
    return out;
}

InputTimelinePlayer::InputTimelinePlayer(InputTimeline timeline) : timeline_(std::move(timeline)) {}

// Applies the events due by the given time, in order. next_ carries on from the last call, so an
// event is applied once: with events at 0.5 and 1.0, a call for 0.7 applies the first and a call
// for 1.0 the second. An earlier time than before applies nothing new.
void InputTimelinePlayer::ApplyUntil(double time) {
    const auto& events = timeline_.events();
    // The small allowance keeps an event stamped with a frame's own time in that frame.
    while (next_ < events.size() && events[next_].time <= time + 1e-7) {
        ApplyToDevices(events[next_]);
        ++next_;
    }
}

void ApplyToDevices(const TimedInput& event) {
    switch (event.kind) {
        case Kind::PointerDown:
            // The move comes first because PressMouseButton reports the position the mouse holds,
            // and the frame should see the press at this point. An observer thus gets a move and
            // then a press.
            InputDevice::MoveMouse(event.position);
            InputDevice::PressMouseButton(0);
            break;
        case Kind::PointerMove:
            InputDevice::MoveMouse(event.position);
            break;
        case Kind::PointerUp:
            InputDevice::MoveMouse(event.position);
            InputDevice::ReleaseMouseButton(0);
            break;
        case Kind::TouchDown:
            InputDevice::TouchDown(event.fingerId, event.position);
            break;
        case Kind::TouchMove:
            InputDevice::TouchMove(event.fingerId, event.position);
            break;
        case Kind::TouchUp:
            InputDevice::TouchUp(event.fingerId, event.position);
            break;
        case Kind::KeyDown:
            InputDevice::PressKey(event.key);
            break;
        case Kind::KeyUp:
            InputDevice::ReleaseKey(event.key);
            break;
        case Kind::Frame:
        case Kind::Screen:
            break;
    }
}

}  // namespace engine
