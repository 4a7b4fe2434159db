/*
 * Gathers one timeline from two feeds: an input source that adds an entry with the frame's length
 * at each frame start, and the device observer that adds each report as it comes. Construction
 * joins both and destruction takes both off again.
 */
#include "engine/input/InputRecorder.h"

#include "engine/core/Time.h"
#include "engine/input/InputModule.h"

#include <fstream>

namespace engine {

InputRecorder::InputRecorder(Runtime& runtime)
    : runtime_(runtime),
      // A source runs at every frame start, before the window's events of that frame arrive.
      sourceId_(runtime.Module<InputModule>().AddSource([this](double time) {
          TimedInput frame;
          frame.time = time;
          frame.kind = TimedInput::Kind::Frame;
          frame.frameTime = Time::unscaledDeltaTime();
          timeline_.Add(frame);
      })) {
    InputDevice::SetObserver([this](const TimedInput& event) { timeline_.Add(event); });
}

InputRecorder::~InputRecorder() {
    // Both callbacks capture this recorder, so both are removed before timeline_ goes.
    InputDevice::SetObserver(nullptr);
    runtime_.Module<InputModule>().RemoveSource(sourceId_);
}

void InputRecorder::NoteScreenSize(int width, int height) {
    TimedInput screen;
    screen.time = Time::timeAsDouble();
    screen.kind = TimedInput::Kind::Screen;
    screen.screenWidth = width;
    screen.screenHeight = height;
    timeline_.Add(screen);
}

bool InputRecorder::Save(const std::filesystem::path& file, std::string& error) const {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // A file that failed to open fails here too, so one check covers both.
    out << timeline_.ToJsonLines();
    if (!out) {
        error = "cannot write the recording " + file.string();
        return false;
    }
    return true;
}

}  // namespace engine
