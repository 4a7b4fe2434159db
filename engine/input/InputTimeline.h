#pragma once

#include "engine/input/Input.h"
#include "engine/input/TimedInput.h"
#include "engine/math/Math.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// A parsed input timeline: JSON lines of timed events, in time order (see docs/input-timeline.md).
class InputTimeline {
public:
    struct ParseResult;

    // Refuses malformed JSON, unknown events or keys, missing fields and times going backwards,
    // naming the line of the first fault.
    static ParseResult Parse(std::string_view text, std::string_view sourceName = "timeline");
    static ParseResult Load(const std::filesystem::path& file);

    const std::vector<TimedInput>& events() const { return events_; }
    void Add(const TimedInput& event);
    // The frame lengths recorded in the timeline, in order; empty when none were recorded.
    std::vector<float> FrameTimes() const;
    // The screen size (width, height) the timeline was recorded at: its first "screen" line.
    std::optional<std::pair<int, int>> ScreenSize() const;
    // The timeline as JSON lines, one event per line; Parse of the result gives it back.
    std::string ToJsonLines() const;

private:
    std::vector<TimedInput> events_;
};

struct InputTimeline::ParseResult {
    std::optional<InputTimeline> timeline;
    std::string error;  // "<source>:<line>: <what>" when the timeline was refused
};

// Feeds a timeline's events into the input devices as game time reaches them: every event whose
// time has come is applied at the start of the frame, before the frame's input sample, so a
// timeline gives the same "pressed this frame" and positions as a device would.
class InputTimelinePlayer {
public:
    explicit InputTimelinePlayer(InputTimeline timeline);
    // Applies the events due at `time` (seconds of game time).
    void ApplyUntil(double time);
    bool finished() const { return next_ >= timeline_.events().size(); }

private:
    InputTimeline timeline_;
    std::size_t next_ = 0;
};

// Applies one event to the input devices (a pointer event moves the mouse and its button 0).
void ApplyToDevices(const TimedInput& event);

}  // namespace engine
