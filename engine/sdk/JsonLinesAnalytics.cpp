/*
 * Turns each event into one line of JSON and either keeps it in a vector or appends it to a file.
 * The file is opened by the first append rather than the constructor, and a failed write closes
 * it, so the next event opens it again and looks for a cut-off last line. Initialize has to come
 * first, because LogEvent drops everything while the session id is empty.
 */
#include "engine/sdk/JsonLinesAnalytics.h"

#include "engine/core/Log.h"
#include "engine/store/DataFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <utility>

namespace engine {
namespace {

std::string UtcNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    // The remainder gives the part of the second that time_t cannot hold; it is padded to three
    // digits, so 7 ms prints as ".007".
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return fmt::format("{:%Y-%m-%dT%H:%M:%S}.{:03}Z", fmt::gmtime(system_clock::to_time_t(now)),
                       millis);
}

std::string NewSessionId() {
    std::random_device device;
    // Joins two 32-bit draws into one 64-bit number. Padding to 16 hex digits keeps the id from
    // ever being empty, which IsInitialized relies on.
    const std::uint64_t id = (static_cast<std::uint64_t>(device()) << 32) | device();
    return fmt::format("{:016x}", id);
}

}  // namespace

JsonLinesAnalytics::JsonLinesAnalytics(std::optional<std::filesystem::path> file)
    : file_(std::move(file)) {}

JsonLinesAnalytics::~JsonLinesAnalytics() {
    Close();
}

std::unique_ptr<JsonLinesAnalytics> JsonLinesAnalytics::InFile(std::filesystem::path file) {
    return std::unique_ptr<JsonLinesAnalytics>(new JsonLinesAnalytics(std::move(file)));
}

std::unique_ptr<JsonLinesAnalytics> JsonLinesAnalytics::InDataFolder() {
    return InFile(DataFolder() / "analytics.jsonl");
}

std::unique_ptr<JsonLinesAnalytics> JsonLinesAnalytics::InMemory() {
    return std::unique_ptr<JsonLinesAnalytics>(new JsonLinesAnalytics(std::nullopt));
}

void JsonLinesAnalytics::Initialize() {
    // The id is set before the start event is logged, or LogEvent would drop that event. A second
    // call starts a new session.
    session_ = NewSessionId();
    LogEvent(SessionStartEvent, {});
}

void JsonLinesAnalytics::LogEvent(std::string_view name, const AnalyticsParameters& parameters) {
    if (!IsInitialized()) {
        return;
    }
    nlohmann::ordered_json event;
    event["time"] = UtcNow();
    event["session"] = session_;
    event["event"] = std::string(name);
    for (const auto& parameter : parameters) {
        // emplace leaves an existing key as it is, so a parameter named "time" is ignored, and of
        // two parameters with one name the first stays.
        std::visit([&](const auto& shown) { event.emplace(parameter.first, shown); },
                   parameter.second);
    }
    // Text that is not UTF-8 (a stage file's odd name) is written with replacement characters
    // rather than thrown.
    Append(event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void JsonLinesAnalytics::Append(std::string line) {
    if (!file_) {
        lines_.push_back(std::move(line));
        return;
    }
    if (descriptor_ < 0 && !Open()) {
        return;
    }
    // The newline travels in the same buffer as the event: after a torn `{"ti` the file gets a
    // line break and then the whole new line.
    if (endTornLine_) {
        line.insert(line.begin(), '\n');
    }
    line.push_back('\n');
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t result = ::write(descriptor_, line.data() + written, line.size() - written);
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result <= 0) {
            // A result of zero sets no errno, so a full disk is reported in its place.
            LogFailureOnce(result < 0 ? errno : ENOSPC);
            // Reopened for the next event, which then ends whatever part of this line got in.
            Close();
            return;
        }
        written += static_cast<std::size_t>(result);
    }
    endTornLine_ = false;
}

bool JsonLinesAnalytics::Open() {
    // Read access only to look at the last byte; every write goes to the end (O_APPEND), also
    // when another process appends to the same file.
    descriptor_ = ::open(file_->c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor_ < 0) {
        LogFailureOnce(errno);
        return false;
    }
    struct stat status {};
    char last = '\n';
    // An empty file leaves `last` as a newline, so nothing is put before its first line. If the
    // size or the byte cannot be read, the flag keeps its earlier value.
    if (::fstat(descriptor_, &status) == 0 && status.st_size > 0 &&
        ::pread(descriptor_, &last, 1, status.st_size - 1) == 1) {
        endTornLine_ = last != '\n';
    }
    return true;
}

void JsonLinesAnalytics::Close() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        // Marks the file as closed, so that Append reopens it and a second Close does nothing.
        descriptor_ = -1;
    }
}

void JsonLinesAnalytics::LogFailureOnce(int error) {
    if (failureLogged_) {
        return;
    }
    failureLogged_ = true;
    Log::Warning(fmt::format("Analytics: cannot write {}: {}; events are dropped until it can",
                             file_->string(), std::strerror(error)));
}

}  // namespace engine
