#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// The engine's log: plain lines delivered to every registered sink, in order.
// The console sink is installed at start-up; tests add a capture sink.
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view line) { Write(LogLevel::Info, line); }
    static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
    static void Error(std::string_view line) { Write(LogLevel::Error, line); }
    static void Write(LogLevel level, std::string_view line);

    // Composite formatting with numbered placeholders ("{0}", "{1}"); booleans read True/False.
    // A malformed pattern is logged as it stands rather than thrown.
    template <class... Args>
    static std::string Compose(std::string_view pattern, const Args&... args);
    template <class... Args>
    static void Format(std::string_view pattern, const Args&... args) {
        Info(Compose(pattern, args...));
    }

    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    static void SetConsoleEnabled(bool enabled);
    static bool ConsoleEnabled();

private:
    template <class T>
    static decltype(auto) Displayable(const T& value);
    template <class... Shown>
    static std::string ComposeShown(std::string_view pattern, const Shown&... shown);
};

// Keeps a sink registered for its own lifetime, also when an exception unwinds the scope that
// holds it. Movable, not copyable.
class ScopedLogSink {
public:
    explicit ScopedLogSink(Log::Sink sink) : id_(Log::AddSink(std::move(sink))) {}
    ScopedLogSink(ScopedLogSink&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
    ScopedLogSink& operator=(ScopedLogSink&& other) noexcept;
    ScopedLogSink(const ScopedLogSink&) = delete;
    ScopedLogSink& operator=(const ScopedLogSink&) = delete;
    ~ScopedLogSink();

private:
    int id_;  // 0 once moved from
};

// Records every line written while it lives; for tests and the simulator's trace.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& lines() const { return lines_; }
    std::vector<std::string> texts() const;
    bool Contains(std::string_view text) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
    ScopedLogSink sink_;
};

template <class T>
decltype(auto) Log::Displayable(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return std::string_view(value ? "True" : "False");
    } else {
        return (value);
    }
}

template <class... Shown>
std::string Log::ComposeShown(std::string_view pattern, const Shown&... shown) {
    try {
        return fmt::vformat(pattern, fmt::make_format_args(shown...));
    } catch (const fmt::format_error&) {
        return std::string(pattern);
    }
}

template <class... Args>
std::string Log::Compose(std::string_view pattern, const Args&... args) {
    return ComposeShown(pattern, Displayable(args)...);
}

}  // namespace engine
