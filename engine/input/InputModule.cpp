/*
 * Runs at each frame start: calls the sources in the order they were added, then samples the
 * devices, so that what a source reports is seen in the same frame.
 */
#include "engine/input/InputModule.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"

#include <algorithm>

namespace engine {

InputModule::InputModule(Runtime& runtime)
    : runtime_(runtime),
      systemId_(runtime.AddSystem(FramePhase::FrameStart, SystemOrder::Input,
                                  [this](float) { FrameStart(); })) {}

InputModule::~InputModule() {
    // The system's callback captures this module, so it goes before the module does.
    runtime_.RemoveSystem(systemId_);
    Input::Reset();
}

int InputModule::AddSource(Source source) {
    int id = nextSourceId_++;
    sources_.push_back({id, std::move(source)});
    return id;
}

void InputModule::RemoveSource(int id) {
    std::erase_if(sources_, [id](const SourceEntry& entry) { return entry.id == id; });
}

void InputModule::FrameStart() {
    for (std::size_t i = 0; i < sources_.size(); ++i) {
        sources_[i].source(Time::timeAsDouble());
    }
    Input::Sample();
}

}  // namespace engine
