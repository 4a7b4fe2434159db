#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

// What a finished command line did.
struct CommandOutcome {
    int status = -1;     // exit status; -1 when it did not exit normally
    std::string output;  // stdout and stderr
};

// A running shell command line whose output is being collected.
class RunningCommand {
public:
    explicit RunningCommand(const std::string& command);
    ~RunningCommand();
    RunningCommand(const RunningCommand&) = delete;
    RunningCommand& operator=(const RunningCommand&) = delete;

    // Waits for the command to end.
    CommandOutcome Finish();

private:
    FILE* pipe_;
};

// Runs a shell command line to its end.
CommandOutcome RunCommand(const std::string& command);

// The path in single quotes, for a shell command line.
std::string Quoted(const std::filesystem::path& path);

// The first line of `output` that starts with `prefix`, or empty.
std::string LineStartingWith(const std::string& output, const std::string& prefix);

// How often `text` occurs in `output`.
int Occurrences(const std::string& output, const std::string& text);

}  // namespace testing_support
