#pragma once

#include "app/Watch.h"
#include "app/WatchLifetime.h"
#include "engine/core/Log.h"

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
}
namespace game {
struct RunnerEncounter;
}

namespace app {

// Writes a run as JSON lines (see docs/trace.md): after every frame a line with the frame number,
// the game time and what is watched; between them a line for every bus event, every log line and
// every change of the stage or screen shown, in the order they happened. Nothing in it depends on
// the machine or the wall clock, so
// the same run gives the same bytes.
class TraceWriter {
public:
    TraceWriter(std::ostream& out, std::vector<Watch> watches);
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    void WriteFrame();
    void WriteBusEvent(std::string_view name, std::string_view payloadKind);
    void WriteScreen(std::string_view stage, std::string_view screen);
    void WriteLog(engine::LogLevel level, std::string_view text);
    // A pick-up or a speed-up's start or end.
    void WriteEncounter(const game::RunnerEncounter& encounter);
    void WritePowerChange(float current, float previous);
    void WriteCoinChange(int current, int previous);

private:
    std::ostream& out_;
    struct Watched {
        Watch watch;
        WatchLifetime lifetime;
    };
    std::vector<Watched> watched_;
};

// Feeds a trace with the game's own events: every runner's encounters and the power and coin
// counters' changes. Lives inside one runtime: make it once the stage is built (the counters are
// that runtime's services) and drop it before the runtime ends.
class TraceGameEvents {
public:
    explicit TraceGameEvents(TraceWriter& writer);
    ~TraceGameEvents();
    TraceGameEvents(const TraceGameEvents&) = delete;
    TraceGameEvents& operator=(const TraceGameEvents&) = delete;

private:
    struct Subscriptions;
    std::unique_ptr<Subscriptions> subscriptions_;
};

}  // namespace app
