#pragma once

#include "engine/core/Runtime.h"

#include <functional>
#include <vector>

namespace engine {

// Samples the input devices at the start of every frame of its runtime. Made on the first input
// a device reports, or by a source; a new runtime starts with all devices released.
class InputModule : public RuntimeModule {
public:
    // Called at each frame start with the game time, just before the sample: a window pumping
    // its events, a timeline playing back.
    using Source = std::function<void(double time)>;

    explicit InputModule(Runtime& runtime);
    ~InputModule() override;
    InputModule(const InputModule&) = delete;
    InputModule& operator=(const InputModule&) = delete;

    int AddSource(Source source);
    void RemoveSource(int id);

private:
    void FrameStart();

    struct SourceEntry {
        int id;
        Source source;
    };
    Runtime& runtime_;
    int systemId_;
    std::vector<SourceEntry> sources_;
    int nextSourceId_ = 1;
};

}  // namespace engine
