#pragma once

#include "engine/core/Check.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace testing_support {

// What a failed engine check throws while a CheckTrap lives.
class CheckFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// While it lives, a failed engine check throws CheckFailure instead of aborting, so a test can
// watch the engine refuse a misuse and then look at what the refusal left behind.
class CheckTrap {
public:
    CheckTrap() : previous_(engine::SetCheckFailureHandler(&Throw)) {}
    ~CheckTrap() { engine::SetCheckFailureHandler(previous_); }
    CheckTrap(const CheckTrap&) = delete;
    CheckTrap& operator=(const CheckTrap&) = delete;

    // The message of the check that `action` failed, or none.
    template <class Action>
    std::optional<std::string> Run(Action&& action) {
        try {
            action();
        } catch (const CheckFailure& failure) {
            return std::string(failure.what());
        }
        return std::nullopt;
    }

private:
    [[noreturn]] static void Throw(const std::string& message) { throw CheckFailure(message); }

    engine::CheckFailureHandler previous_;
};

}  // namespace testing_support
