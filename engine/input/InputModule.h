#pragma once

#include "engine/core/Runtime.h"

namespace engine {

// Samples the input devices at the start of every frame of its runtime. Made on the first input
// a device reports; a new runtime starts with all devices released.
class InputModule : public RuntimeModule {
public:
    explicit InputModule(Runtime& runtime);
    ~InputModule() override;
    InputModule(const InputModule&) = delete;
    InputModule& operator=(const InputModule&) = delete;

private:
    Runtime& runtime_;
    int systemId_;
};

}  // namespace engine
