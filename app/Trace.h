#pragma once

#include "app/Watch.h"
#include "app/WatchLifetime.h"
#include "engine/core/Log.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// Writes a run as JSON lines (see docs/trace.md): after every frame a line with the frame number,
// the game time and what is watched; between them a line for every bus event and every
// log line, in the order they happened. Nothing in it depends on the machine or the wall clock, so
// the same run gives the same bytes.
class TraceWriter {
public:
    TraceWriter(std::ostream& out, std::vector<Watch> watches);
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    void WriteFrame();
    void WriteBusEvent(std::string_view name, std::string_view payloadKind);
    void WriteLog(engine::LogLevel level, std::string_view text);

private:
    std::ostream& out_;
    struct Watched {
        Watch watch;
        WatchLifetime lifetime;
    };
    std::vector<Watched> watched_;
};

}  // namespace app
