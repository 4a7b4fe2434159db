#pragma once

#include <string>

namespace engine {

// Checks for engine misuse that cannot be carried on safely: a structural change the engine
// refuses (an object destroyed at once while its own hooks run), a reference used after its
// object is gone. A failed check logs its message as an error and calls the failure handler,
// which never returns. By default that handler aborts; tests install one that throws, to watch
// a refusal in process. Checks stay on in every build: they cost a branch each.
using CheckFailureHandler = void (*)(const std::string& message);

// Installs `handler` (null restores the abort) and returns the one it replaces.
CheckFailureHandler SetCheckFailureHandler(CheckFailureHandler handler);

// Logs "<message> (<file>:<line>)", then calls the handler; aborts if the handler returns.
[[noreturn]] void FailCheck(const std::string& message, const char* file, int line);

}  // namespace engine

// The message, a std::string expression, is only built when the condition fails.
#define ENGINE_CHECK(condition, message)                        \
    do {                                                        \
        if (!(condition)) {                                     \
            ::engine::FailCheck((message), __FILE__, __LINE__); \
        }                                                       \
    } while (false)
