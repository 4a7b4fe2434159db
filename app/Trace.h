#pragma once

#include "engine/core/Log.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
}

namespace app {

// Writes a run as JSON lines (see docs/trace.md): after every frame a line with the frame number,
// the game time and the watched objects' state; between them a line for every bus event and every
// log line, in the order they happened. Nothing in it depends on the machine or the wall clock, so
// the same run gives the same bytes.
class TraceWriter {
public:
    TraceWriter(std::ostream& out, std::vector<std::string> watchPaths);
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    void WriteFrame();
    void WriteBusEvent(std::string_view name, std::string_view payloadKind);
    void WriteLog(engine::LogLevel level, std::string_view text);

private:
    std::ostream& out_;
    std::vector<std::string> watchPaths_;
};

// The object at a '/'-separated path of names from a root of the active scene, or none.
engine::GameObject* FindByPath(std::string_view path);

}  // namespace app
