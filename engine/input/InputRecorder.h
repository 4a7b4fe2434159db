#pragma once

#include "engine/input/InputTimeline.h"

#include <filesystem>
#include <string>

namespace engine {

class Runtime;

// Records what the input devices report during a run, and the length of every frame, as an
// input timeline: simulating the stage with it (same seed) replays the run frame for frame.
// Reports are stamped with the game time when they arrive, so a window must pump its events at
// the frame start (as an input-module source), as replays apply them. One recorder at a time; it
// stops when destroyed, which must happen before its runtime goes.
class InputRecorder {
public:
    explicit InputRecorder(Runtime& runtime);
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    const InputTimeline& timeline() const { return timeline_; }
    // Notes the screen size the run plays at (Screen pixels, which the pointer positions are
    // in), so that a replay can play at the same size.
    void NoteScreenSize(int width, int height);
    // Writes the timeline as JSON lines; false with the reason when the file cannot be written.
    bool Save(const std::filesystem::path& file, std::string& error) const;

private:
    Runtime& runtime_;
    int sourceId_;
    InputTimeline timeline_;
};

}  // namespace engine
