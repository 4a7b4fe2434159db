/*
 * Sends each line to the console when that is on, then to the registered sinks. One shared state
 * holds both settings and sinks. ScopedLogSink ties a sink's registration to its own lifetime by
 * id, and LogCapture uses one to store lines for later queries.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <map>

namespace engine {
namespace {

struct LogState {
    std::map<int, Log::Sink> sinks;
    // Starts at 1 because ScopedLogSink uses 0 for holding no sink.
    int nextId = 1;
    bool console = true;
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view line) {
    LogState& state = State();
    if (state.console) {
        std::FILE* out = level == LogLevel::Info ? stdout : stderr;
        std::fwrite(line.data(), 1, line.size(), out);
        std::fputc('\n', out);
    }
    // Copy so that a sink may add or remove sinks while it runs.
    auto sinks = state.sinks;
    // A sink removed during this loop still gets the line, and one added gets only later lines.
    for (auto& [id, sink] : sinks) {
        sink(level, line);
    }
}

int Log::AddSink(Sink sink) {
    LogState& state = State();
    int id = state.nextId++;
    state.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    State().sinks.erase(id);
}

void Log::SetConsoleEnabled(bool enabled) {
    State().console = enabled;
}

bool Log::ConsoleEnabled() {
    return State().console;
}

ScopedLogSink& ScopedLogSink::operator=(ScopedLogSink&& other) noexcept {
    if (this != &other) {
        if (id_ != 0) {
            Log::RemoveSink(id_);
        }
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

ScopedLogSink::~ScopedLogSink() {
    if (id_ != 0) {
        Log::RemoveSink(id_);
    }
}

// sink_ is declared after lines_, so it registers once lines_ exists and unregisters before lines_
// is destroyed.
LogCapture::LogCapture()
    : sink_([this](LogLevel level, std::string_view text) {
          lines_.push_back({level, std::string(text)});
      }) {}

LogCapture::~LogCapture() = default;

std::vector<std::string> LogCapture::texts() const {
    std::vector<std::string> out;
    out.reserve(lines_.size());
    for (const auto& line : lines_) {
        out.push_back(line.text);
    }
    return out;
}

// Matches whole lines: with only "Loaded 3" captured, Contains("Loaded") is false.
bool LogCapture::Contains(std::string_view text) const {
    for (const auto& line : lines_) {
        if (line.text == text) {
            return true;
        }
    }
    return false;
}

}  // namespace engine
