#include "support/ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <vector>

extern char** environ;

namespace testing_support {

int RunTestInChildProcess(const std::string& testFilter, const std::string& variable,
                          const std::string& value) {
    // ctest names the binary; run by hand, the running executable is the same file.
    const char* fromCtest = std::getenv("RUNNER_TEST_BINARY");
    std::string binary = fromCtest ? fromCtest : "/proc/self/exe";
    std::string filterArgument = "--gtest_filter=" + testFilter;
    std::vector<char*> argv{binary.data(), filterArgument.data(), nullptr};

    std::vector<std::string> environment{variable + "=" + value};
    for (char** entry = environ; *entry; ++entry) {
        environment.emplace_back(*entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    // The child's own test report would only clutter the parent's; its errors still show.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int spawned = posix_spawn(&child, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

}  // namespace testing_support
