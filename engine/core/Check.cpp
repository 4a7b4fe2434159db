/*
 * Turns a failed check into an error log line, a call to the one process-wide handler and, if that
 * returns, an abort.
 */
#include "engine/core/Check.h"

#include "engine/core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace engine {
namespace {
CheckFailureHandler g_handler = nullptr;

std::string_view FileName(std::string_view path) {
    // Only '/' separates folders: "engine/core/Check.cpp" has its last slash at 11 and gives
    // "Check.cpp"; a path without one comes back whole.
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}
}  // namespace

CheckFailureHandler SetCheckFailureHandler(CheckFailureHandler handler) {
    CheckFailureHandler previous = g_handler;
    g_handler = handler;
    return previous;
}

void FailCheck(const std::string& message, const char* file, int line) {
    const std::string text = Log::Compose("{0} ({1}:{2})", message, FileName(file), line);
    Log::Error(text);
    if (g_handler) {
        g_handler(message);
    }
    // A quiet console (tests, the simulator's trace) must not hide why the process ends.
    if (!Log::ConsoleEnabled()) {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
    std::abort();
}

}  // namespace engine
