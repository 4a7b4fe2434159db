/*
 * Runs shell commands through a pipe and picks their text output apart. A RunningCommand starts
 * its command when constructed; Finish drains the pipe and collects the exit status, and the
 * destructor closes the pipe if Finish never ran.
 */
#include "support/CommandLine.h"

#include <sys/wait.h>

#include <cstdio>
#include <sstream>

namespace testing_support {

RunningCommand::RunningCommand(const std::string& command)
    : pipe_(popen((command + " 2>&1").c_str(), "r")) {}

RunningCommand::~RunningCommand() {
    if (pipe_ != nullptr) {
        pclose(pipe_);
    }
}

CommandOutcome RunningCommand::Finish() {
    CommandOutcome outcome;
    if (pipe_ == nullptr) {
        return outcome;
    }
    char buffer[4096];
    std::size_t read = 0;
    // Reads to the end of the output before closing: a command still writing to a closed pipe
    // could be ended by SIGPIPE, and its remaining text would be lost.
    while ((read = std::fread(buffer, 1, sizeof(buffer), pipe_)) > 0) {
        outcome.output.append(buffer, read);
    }
    const int status = pclose(pipe_);
    // Keeps the destructor from closing the pipe twice; a second Finish returns the default
    // outcome, status -1 and no text.
    pipe_ = nullptr;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

CommandOutcome RunCommand(const std::string& command) {
    return RunningCommand(command).Finish();
}

std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

std::string LineStartingWith(const std::string& output, const std::string& prefix) {
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.starts_with(prefix)) {
            return line;
        }
    }
    return "";
}

int Occurrences(const std::string& output, const std::string& text) {
    int count = 0;
    for (std::size_t at = output.find(text); at != std::string::npos;
         at = output.find(text, at + text.size())) {
        ++count;
    }
    return count;
}

}  // namespace testing_support
