#pragma once

#include "engine/sdk/AnalyticsSdk.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// An analytics SDK of our own, with no service behind it: each event becomes one JSON object on
// a line of its own (docs/analytics.md): the wall-clock time, the session, the event's name and
// its parameters (a parameter cannot replace those three). In a file, a line is appended and handed
// to the system as soon as it is logged, in one write, so a crash loses no earlier line; a line
// that an earlier crash cut short is ended before the next one is written, so it cannot swallow it.
// A file that cannot be opened or written is logged once; events go on being offered to it (the
// folder may become writable) and are dropped until then.
class JsonLinesAnalytics : public AnalyticsSdk {
public:
    // Appends to `file`, creating it (not its folder) when missing.
    static std::unique_ptr<JsonLinesAnalytics> InFile(std::filesystem::path file);
    // "analytics.jsonl" in the data folder.
    static std::unique_ptr<JsonLinesAnalytics> InDataFolder();
    // Keeps the lines in memory only.
    static std::unique_ptr<JsonLinesAnalytics> InMemory();

    ~JsonLinesAnalytics() override;
    JsonLinesAnalytics(const JsonLinesAnalytics&) = delete;
    JsonLinesAnalytics& operator=(const JsonLinesAnalytics&) = delete;

    void Initialize() override;
    bool IsInitialized() const override { return !session_.empty(); }
    void LogEvent(std::string_view name, const AnalyticsParameters& parameters) override;

    // The lines logged to an SDK kept in memory; empty for one with a file.
    const std::vector<std::string>& lines() const { return lines_; }
    const std::optional<std::filesystem::path>& file() const { return file_; }

private:
    explicit JsonLinesAnalytics(std::optional<std::filesystem::path> file);
    void Append(std::string line);
    bool Open();
    void Close();
    void LogFailureOnce(int error);

    std::optional<std::filesystem::path> file_;
    int descriptor_ = -1;
    // The file ends in a line that an earlier crash or failed write cut short.
    bool endTornLine_ = false;
    bool failureLogged_ = false;
    std::string session_;
    std::vector<std::string> lines_;
};

}  // namespace engine
