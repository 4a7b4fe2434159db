#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

// What a shell command line printed (stdout and stderr) and its exit status.
struct CommandOutcome {
    int status = -1;
    std::string output;
};

CommandOutcome RunCommand(const std::string& command);

// A path in single quotes for a shell command line.
std::string Quoted(const std::filesystem::path& path);

// The first line of `output` that starts with `prefix`, or empty.
std::string LineStartingWith(const std::string& output, const std::string& prefix);

// How often `text` occurs in `output`.
int Occurrences(const std::string& output, const std::string& text);

}  // namespace testing_support
