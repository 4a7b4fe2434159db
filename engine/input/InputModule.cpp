#include "engine/input/InputModule.h"

#include "engine/input/Input.h"

namespace engine {

InputModule::InputModule(Runtime& runtime)
    : runtime_(runtime),
      systemId_(runtime.AddSystem(FramePhase::FrameStart, [](float) { Input::Sample(); })) {}

InputModule::~InputModule() {
    runtime_.RemoveSystem(systemId_);
    Input::Reset();
}

}  // namespace engine
